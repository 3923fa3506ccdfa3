// The developer console in the whole game: the start-up script has run, and
// in play the player drops the console with the grave accent key, types
// lines with SDL key events and runs them; the developer scripts run on the
// shipped town; a typed SET QUIT ends the game.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "AI/AIControllerSet.h"
#include "Actors/Car.h"
#include "Actors/CarColorTable.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "App/Application.h"
#include "Console/Console.h"
#include "Core/Clock.h"
#include "Core/Game.h"
#include "Level/Level.h"
#include "Level/Node.h"
#include "Level/Sidewalk.h"
#include "Menu/MenuManager.h"
#include "Physics/Physics.h"
#include "support/FrameTime.h"
#include "support/GameFolderCopy.h"
#include "support/GameProbe.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"

namespace {

// The input is read at the start of the frame after a key's events: a key
// let go one frame after its press is down for exactly one frame, however
// long that frame takes, so it never repeats or closes the console again.
const int FRAMES_PER_KEY = 3;
const int HELD_FRAMES = 1;
// A game that never quits is closed after this many frames.
const int LAST_FRAME = 1500;
// The town square, where TOWNSQUARE.TXT puts the player.
const float SQUARE_MIN_X = 270.0f;
const float SQUARE_MAX_X = 490.0f;
const float SQUARE_MIN_Z = 80.0f;
const float SQUARE_MAX_Z = 300.0f;

// What the test's play saw.
struct Seen {
    int frame = 0;
    std::vector<std::string> startUpLines;
    bool openedByKey = false;
    bool moved = false;
    D3DXVECTOR3 movedTo;
    D3DXVECTOR3 onSquare;
    size_t carsBefore = 0;
    size_t carsAfter = 0;
    D3DXVECTOR3 carAt;
    float paintRed = 0.0f;
    bool quitTyped = false;
};

Seen s_Seen;
std::vector<SDL_Scancode> s_Keys;
int s_TypingFrom = 0;

// Into play as New Game goes there, this state kept on top.
void EnterPlay()
{
    const CLineRing& output = g_Console.GetOutput();
    for (int32_t i = 0; i <= output.GetCurrentIndex(); ++i)
        s_Seen.startUpLines.push_back(output.Line(i));
    g_Game.EnterPlay();
    g_Game.PopState();
    g_MenuManager.PopScreen();
}

bool Printed(const std::string& text)
{
    const CLineRing& output = g_Console.GetOutput();
    for (int32_t i = 0; i < CLineRing::LINE_COUNT; ++i)
        if (output.Line(i) == text)
            return true;
    return false;
}

bool PrintedStarting(const std::string& start)
{
    const CLineRing& output = g_Console.GetOutput();
    for (int32_t i = 0; i < CLineRing::LINE_COUNT; ++i)
        if (output.Line(i).rfind(start, 0) == 0)
            return true;
    return false;
}

// The agent a typed AI SPAWN made: on the frame the console tells its index,
// the agent nearest the point it was told to stand on. The town's own people
// and traffic come and go about it, so it need not be the last in the list.
const CAIControllerSet* s_pSpawned = nullptr;

D3DXVECTOR3 AgentPosition(const CAIControllerSet& agent)
{
    if (const CCar* car = agent.GetCar())
        return CarPosition(*car);
    const CGameActor* actor = agent.GetActor();
    return actor != nullptr ? actor->m_Model.m_vPosition : D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
}

const CAIControllerSet* SpawnedAgent(const D3DXVECTOR3& at)
{
    if (s_pSpawned != nullptr || !PrintedStarting("AI Entity Index: "))
        return s_pSpawned;
    float nearestSq = FLT_MAX;
    for (const CAIControllerSet* agent : g_pLevel->GetAgents()) {
        const D3DXVECTOR3 gap = AgentPosition(*agent) - at;
        if (D3DXVec3LengthSq(&gap) < nearestSq) {
            nearestSq = D3DXVec3LengthSq(&gap);
            s_pSpawned = agent;
        }
    }
    return s_pSpawned;
}

// The developer scripts, run as if typed, once the typed SETPOS has moved
// the player.
void RunDeveloperScripts()
{
    g_Console.RunLine("SCRIPT TOWNSQUARE.TXT");
    s_Seen.onSquare = g_Player.m_Model.m_vPosition;
    s_Seen.carsBefore = g_pLevel->GetActiveCars().size();
    g_Console.RunLine("SCRIPT CARAHEAD.TXT");
    s_Seen.carsAfter = g_pLevel->GetActiveCars().size();
    const CCar* car = g_pLevel->GetActiveCars().back();
    s_Seen.carAt = D3DXVECTOR3(car->m_matSpawn._41, car->m_matSpawn._42, car->m_matSpawn._43);
    s_Seen.paintRed = CCarColorTable::Current()->GetWorking().Diffuse.r;
}

// Types the queued keys, one every few frames, once the frame timer runs:
// until it has timed its first frames it gives 0 s, and a key held for no
// time types nothing.
void Type()
{
    if (s_TypingFrom == 0 && g_FrameTimer.GetFrameTime() > 0.0f)
        s_TypingFrom = s_Seen.frame;
    if (s_TypingFrom == 0)
        return;
    const int typing = s_Seen.frame - s_TypingFrom;
    const int step = typing / FRAMES_PER_KEY;
    const int phase = typing % FRAMES_PER_KEY;
    if (step >= static_cast<int>(s_Keys.size()))
        return;
    if (phase == 0)
        PushKey(s_Keys[static_cast<size_t>(step)], true);
    if (phase == HELD_FRAMES)
        PushKey(s_Keys[static_cast<size_t>(step)], false);
}

// The whole game in a copy of the game folder, `play` in the front end's
// place: the grave key opens the console and `lines` are typed into it;
// the grave key closes it again when asked, so that play takes the input.
int PlayTyping(std::initializer_list<const char*> lines, ScreenState play, bool closeConsole = false)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    s_Keys = {SDL_SCANCODE_GRAVE};
    s_TypingFrom = 0;
    for (const char* line : lines) {
        const std::vector<SDL_Scancode> keys = LineKeys(line);
        s_Keys.insert(s_Keys.end(), keys.begin(), keys.end());
    }
    if (closeConsole)
        s_Keys.push_back(SDL_SCANCODE_GRAVE);
    return RunGameScripted(play);
}

int ScriptedPlay()
{
    ++s_Seen.frame;
    if (s_Seen.frame == 1)
        EnterPlay();
    Type();
    InGameState();
    s_Seen.openedByKey = s_Seen.openedByKey || g_Console.IsOpen();
    if (!s_Seen.moved && Printed("SETPOS set successfully")) {
        s_Seen.moved = true;
        s_Seen.movedTo = g_Player.m_Model.m_vPosition;
        RunDeveloperScripts();
    }
    s_Seen.quitTyped = Printed("QUIT set successfully");
    if (s_Seen.frame == LAST_FRAME)
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
    return 1;
}

TEST(GameConsoleTest, TheGraveKeyOpensTheConsoleWhoseTypedLinesMoveThePlayerAndQuit)
{
    EXPECT_EQ(0, PlayTyping({"set setpos 10 20 30", "set quit"}, ScriptedPlay));

    EXPECT_EQ((std::vector<std::string>{"", "SET PHYSICS 1", "PHYSICS set successfully", "SET DEBUGMODE 0",
                                        "DEBUGMODE set successfully", ""}),
              s_Seen.startUpLines)
        << "the start-up script ran before play";
    EXPECT_TRUE(s_Seen.openedByKey);
    ASSERT_TRUE(s_Seen.moved);
    // The frame that ran the line went on to step the player's body.
    EXPECT_NEAR(10.0f, s_Seen.movedTo.x, 0.01f);
    EXPECT_NEAR(20.0f, s_Seen.movedTo.y, 1.0f);
    EXPECT_NEAR(30.0f, s_Seen.movedTo.z, 0.01f);
    EXPECT_TRUE(s_Seen.quitTyped);
    EXPECT_LT(s_Seen.frame, LAST_FRAME) << "SET QUIT ended the game";

    EXPECT_GE(s_Seen.onSquare.x, SQUARE_MIN_X);
    EXPECT_LE(s_Seen.onSquare.x, SQUARE_MAX_X);
    EXPECT_GE(s_Seen.onSquare.z, SQUARE_MIN_Z);
    EXPECT_LE(s_Seen.onSquare.z, SQUARE_MAX_Z);
    EXPECT_EQ(s_Seen.carsBefore + 1, s_Seen.carsAfter) << "CARAHEAD.TXT spawned a car";
    const D3DXVECTOR3 gap = s_Seen.carAt - s_Seen.onSquare;
    EXPECT_NEAR(5.0f, std::hypot(gap.x, gap.z), 0.01f) << "ahead of the player";
    EXPECT_FLOAT_EQ(0.8f, s_Seen.paintRed) << "and painted";
}

// The AI's runs take a steady frame, so that their seconds are the game's.
const uint32_t STEADY_FRAME_MS = 20;
const int STEADY_FRAMES_PER_SECOND = 1000 / STEADY_FRAME_MS;

// A car spawned from the console on road node 0 of the town, sent along
// its lane to node 1 (then on to 2 and 3), then told to idle.
const size_t ROUTE[] = {1, 2, 3};
const D3DXVECTOR3 CAR_SPAWN(300.0f, 0.0f, 97.0f);
// Once idle it coasts to rest, unless a car of the town's traffic runs into
// it or drives on pressed against its side and drags it along: the idle car
// is timed only while no car is this near (between the middles, a sedan's
// length). The run waits long enough for a car that drags it off to go.
const float TOUCHING_CAR_DISTANCE = 5.0f;
const int UNTOUCHED_FRAMES_TO_REST = 20 * STEADY_FRAMES_PER_SECOND;
const int TRAFFIC_LAST_FRAME = 120 * STEADY_FRAMES_PER_SECOND;

struct Traffic {
    // The frame the car was sent off, and the frame it passed the route's end.
    int sentAt = 0;
    int passedAt = 0;
    int idleAt = 0;
    int restingAt = 0;
    // Frames from the idle to rest in which no other car touched it.
    int untouchedFrames = 0;
    std::vector<size_t> passed;
    const cRoadnode* heading = nullptr;
};

Traffic s_Traffic;

size_t RoadIndex(const cRoadnode* node)
{
    for (size_t n = 0; n < g_RoadNodes.GetNodeCount(); ++n)
        if (g_RoadNodes.GetNode(n) == node)
            return n;
    return g_RoadNodes.GetNodeCount();
}

// Another car close enough to be touching it, from behind or beside.
bool AnotherCarTouches(const CCar& car)
{
    const D3DXVECTOR3 at = CarPosition(car);
    for (const CCar* other : g_pLevel->GetActiveCars()) {
        const D3DXVECTOR3 gap = CarPosition(*other) - at;
        if (other != &car && D3DXVec3LengthSq(&gap) < TOUCHING_CAR_DISTANCE * TOUCHING_CAR_DISTANCE)
            return true;
    }
    return false;
}

// The nodes the console's car has driven past, in order; true once it rests.
bool FollowSpawnedCar()
{
    const CAIControllerSet* spawned = SpawnedAgent(CAR_SPAWN);
    if (spawned == nullptr)
        return false;
    const CAIControllerSet& agent = *spawned;
    const CNormalCarController& driver = *agent.GetCarController();
    const cRoadnode* node = driver.GetNavigation().m_pNode;
    if (s_Traffic.sentAt == 0 && node == g_RoadNodes.GetNode(ROUTE[0]))
        s_Traffic.sentAt = s_Seen.frame;
    if (node != s_Traffic.heading && s_Traffic.heading != nullptr)
        s_Traffic.passed.push_back(RoadIndex(s_Traffic.heading));
    s_Traffic.heading = node;
    if (s_Traffic.passedAt == 0 && s_Traffic.passed.size() >= std::size(ROUTE)) {
        s_Traffic.passedAt = s_Seen.frame;
        // Typed from the next frame on.
        s_Keys = LineKeys("set ai car state idle");
        s_TypingFrom = s_Seen.frame + 1;
    }
    if (s_Traffic.idleAt == 0 && Printed("****State Set to IDLE**"))
        s_Traffic.idleAt = s_Seen.frame;
    if (s_Traffic.idleAt == 0 || s_Traffic.restingAt != 0)
        return s_Traffic.restingAt != 0;
    if (std::fabs(agent.GetCar()->GetForwardSpeed()) < 1.0f)
        s_Traffic.restingAt = s_Seen.frame;
    else if (!AnotherCarTouches(*agent.GetCar()))
        ++s_Traffic.untouchedFrames;
    return s_Traffic.restingAt != 0;
}

// One steady frame of play with what the console typed; the game closes
// once `watch` has seen enough, or at the last frame.
int SteadyFrame(bool (*watch)(), int lastFrame)
{
    ++s_Seen.frame;
    SetFrameTime(STEADY_FRAME_MS);
    if (s_Seen.frame == 1)
        EnterPlay();
    Type();
    InGameState();
    if (watch() || s_Seen.frame == lastFrame)
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
    return 1;
}

int TrafficPlay()
{
    return SteadyFrame(FollowSpawnedCar, TRAFFIC_LAST_FRAME);
}

TEST(GameConsoleTest, ACarSpawnedFromTheConsoleDrivesItsLaneAndIdlesToRest)
{
    s_Traffic = Traffic();
    s_pSpawned = nullptr;
    EXPECT_EQ(0, PlayTyping({"set ai spawn car sedan 300 0 97", "set ai car goto node 1"}, TrafficPlay));

    ASSERT_NE(0, s_Traffic.sentAt) << "the car was sent to node 1";
    ASSERT_NE(0, s_Traffic.passedAt);
    ASSERT_GE(s_Traffic.passed.size(), std::size(ROUTE));
    EXPECT_EQ(std::vector<size_t>(std::begin(ROUTE), std::end(ROUTE)),
              std::vector<size_t>(s_Traffic.passed.begin(), s_Traffic.passed.begin() + std::size(ROUTE)));
    EXPECT_LE(s_Traffic.passedAt - s_Traffic.sentAt, 20 * STEADY_FRAMES_PER_SECOND) << "within 20 s";
    ASSERT_NE(0, s_Traffic.idleAt);
    ASSERT_NE(0, s_Traffic.restingAt) << "below 1 m/s";
    EXPECT_LE(s_Traffic.untouchedFrames, UNTOUCHED_FRAMES_TO_REST) << "within 20 s while no car pushed it on";
}

// A pedestrian spawned from the console on sidewalk node 21, a corner of
// the crossing north-east of the town square, sent to node 23 across it
// (a neighbour of 22 and 24, each a neighbour of 21). Once it has chosen a
// linked node and walked toward it a while, the player, given the pistol,
// fires from 10 units ahead of it, facing away: it runs from the shot
// toward the node it came from until its delay ends, then walks again.
//
// A car of the town's traffic may make it dive, or strike it down, and it
// lies a while after: the flight is judged on its feet, up to the car. Only
// when a car left less than RUN_ON_ITS_FEET_FRAMES of the run does the
// player wait until it walks on, with its way back in sight, and fire
// again, as often as MAX_SHOTS.
const size_t PED_START = 21;
const D3DXVECTOR3 PED_SPAWN(387.0f, 0.0f, 197.0f);
const size_t PED_GOAL = 23;
const float SHOT_DISTANCE = 10.0f;
// Above the ground it walks on, where a wall would stop it.
const float WAIST_HEIGHT = 1.0f;
// It reaches node 23 within WALK_TO_GOAL_FRAMES (about 8 s), and
// DIVE_FRAMES more for each car it dives from on the way: the turn and the
// dive, getting up (together about 6 s, 8.5 s when a turn on the spot it
// was making has to be finished after) and the walk back to its way.
const int WALK_TO_GOAL_FRAMES = 20 * STEADY_FRAMES_PER_SECOND;
const int DIVE_FRAMES = 10 * STEADY_FRAMES_PER_SECOND;
// It walks this long toward its node before each shot.
const int WALK_BEFORE_SHOT_FRAMES = 2 * STEADY_FRAMES_PER_SECOND;
const int MAX_SHOTS = 4;
// A shot alarms it within this many frames.
const int ALARM_FRAMES = STEADY_FRAMES_PER_SECOND;
// A run shows the flight when it ran this long before any car cut it
// short: time to cover the way back in sight (WAY_BACK_TO_SEE) at a run.
const int RUN_ON_ITS_FEET_FRAMES = STEADY_FRAMES_PER_SECOND;
// Its run is taken once it has been on its way this many frames in a row:
// a turn on the spot leaves it standing, the frame that ends the turn
// stands still, and the next three it speeds up from there.
const int SPEED_UP_FRAMES = 4;
// Its way back is in sight when the node it came from lies this far beyond
// the reach within which it would turn on to another node at once.
const float WAY_BACK_TO_SEE = 2.5f;
// On the first stretch of its run it comes nearer the node it came from by
// at least this share of the ground it covers, over at least MIN_WAY_BACK
// metres: straight at it within about 45 degrees, since a dive can leave it
// on the kerb's line, and a kerb's end it runs into turns it aside along the
// kerb for a metre or so (seen: 3.3 m nearer in 4.4 m).
const float TOWARD_SHARE = 0.7f;
const float MIN_WAY_BACK = 2.0f;
// A shot's run, when a car cut it short, the rest of the dive and getting
// up, and the walk on until the next shot take up to about 17 s.
const int SHOT_FRAMES = 20 * STEADY_FRAMES_PER_SECOND;
const int PED_LAST_FRAME = WALK_TO_GOAL_FRAMES + MAX_SHOTS * SHOT_FRAMES;
// The controller's Walk action.
const int WALK_ACTION = 10;
// The set a person plays while he dives out of a car's way.
const char* const DIVE_ANIMATION = "JumpOutWay";
// A car's blow throws a person along the ground faster than he can run by
// this margin, as the actor tells a blow from a run.
const float THROWN_MARGIN = 1.0f;

// One shot and the run from it.
struct Shot {
    int firedAt = 0;
    // The node it walked to and the one it came from when the shot was fired.
    const cSidewalknode* walkingTo = nullptr;
    const cSidewalknode* cameFrom = nullptr;
    int alarmedAt = 0;
    bool fleeingToCameFrom = false;
    int delayEndedAt = 0;
    int framesWalkHeldInDelay = 0;
    // A car made it dive, or struck it down, before the delay ended.
    bool downInDelay = false;
    // Frames in a row it has been on its way since it last stood or turned.
    int framesOnItsWay = 0;
    // Its run on its feet, up to speed, from the alarm to the delay's end or
    // the car that cut it short: the frames and the ground covered in them.
    float runDistance = 0.0f;
    int runFrames = 0;
    // The way back: the first stretch of that run, until it comes within
    // reach of the node it came from or first leaves off running (a walker
    // sent on to the node ahead turns there and may run back the other
    // way): the ground covered, and how much nearer that node it came.
    bool wayBackOver = false;
    float wayBackCovered = 0.0f;
    float wayBackGained = 0.0f;
    int walkingAgainAt = 0;
    // What the game showed of a car from the alarm until it walks again,
    // read apart from the controller's states that decide on another shot:
    // its body played the dive, or was thrown faster than it runs.
    bool playedTheDive = false;
    bool thrown = false;

    bool ShowsTheFlight() const { return delayEndedAt != 0 && runFrames > RUN_ON_ITS_FEET_FRAMES; }
    // A car made it dive or struck it down before it had run long enough to
    // show the flight.
    bool CutShortByACar() const { return downInDelay && !ShowsTheFlight(); }
    bool ACarWasSeen() const { return playedTheDive || thrown; }
};

struct Pedestrian {
    bool goalTwoLinksAway = false;
    float walkSpeed = 0.0f;
    float runSpeed = 0.0f;
    int sentAt = 0;
    int reachedAt = 0;
    int divesOnTheWay = 0;
    int state = CNormalPedController::STATE_IDLE;
    const cSidewalknode* chosen = nullptr;
    bool chosenLinked = false;
    // Before the first shot: it walked on from the node it chose, and the
    // cars it dived from since it chose it.
    bool leftChosen = false;
    int divesBeforeTheFirstShot = 0;
    float goalDistanceSq = 0.0f;
    // Frames it walked since it chose its node or walked again after a shot.
    int walkedFrames = 0;
    std::vector<Shot> shots;
    D3DXVECTOR3 last{0.0f, 0.0f, 0.0f};
};

Pedestrian s_Ped;

D3DXVECTOR3 SidewalkPosition(size_t node)
{
    return *g_SidewalkNodes.GetNode(node)->GetPosition();
}

float GroundDistanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}

float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::sqrt(GroundDistanceSq(a, b));
}

bool LinksTo(const cSidewalknode& from, const cSidewalknode* to)
{
    const std::vector<cSidewalknode*>& links = from.GetLinks();
    return std::find(links.begin(), links.end(), to) != links.end();
}

// A neighbour's neighbour, and no neighbour.
bool TwoLinksAway(const cSidewalknode& from, const cSidewalknode* to)
{
    return !LinksTo(from, to) && std::any_of(from.GetLinks().begin(), from.GetLinks().end(),
                                             [&](const cSidewalknode* near) { return LinksTo(*near, to); });
}

// The player stands at `at` facing along `facing`, with the pistol drawn.
void ArmPlayer(const D3DXVECTOR3& at, const D3DXVECTOR3& facing)
{
    CGameActor& player = *g_PlayerActor;
    D3DXMATRIX& pose = player.m_Model.m_matObject;
    D3DXMatrixRotationY(&pose, std::atan2(facing.x, facing.z));
    pose._41 = at.x;
    pose._42 = at.y;
    pose._43 = at.z;
    player.m_Model.UpdateWorldMatrix();
    player.SyncPhysicsPose();
    player.PickUpWeapon(std::make_unique<CWeapon>(g_Pistol));
}

// Whether the player may fire again: before the first shot, or once the run
// from the last one is over and a car cut it short.
bool MayFireAgain()
{
    if (s_Ped.shots.empty())
        return true;
    const Shot& last = s_Ped.shots.back();
    return last.walkingAgainAt != 0 && last.CutShortByACar() && s_Ped.shots.size() < static_cast<size_t>(MAX_SHOTS);
}

// The left button held a few frames from just after the shot's frame.
void PullTheTrigger()
{
    if (s_Ped.shots.empty())
        return;
    const int sinceShot = s_Seen.frame - s_Ped.shots.back().firedAt;
    if (sinceShot == 2)
        PushButton(SDL_BUTTON_LEFT, true);
    if (sinceShot == 8)
        PushButton(SDL_BUTTON_LEFT, false);
}

// Its way back from a shot, to the node it came from, is in sight: that
// node lies WAY_BACK_TO_SEE beyond its reach, so that a run toward it shows
// before it turns on, and no wall of the level stands between (a dive can
// leave it where a building blocks the way back).
bool WayBackCanBeSeen(const CNormalPedController& walker, const D3DXVECTOR3& at)
{
    const cSidewalknode* cameFrom = walker.GetPreviousSidewalkNode();
    if (cameFrom == nullptr)
        return false;
    const float arrivalRadius = std::sqrt(CNormalPedController::DEFAULT_ARRIVAL_RADIUS_SQ);
    if (GroundDistance(at, *cameFrom->GetPosition()) < arrivalRadius + WAY_BACK_TO_SEE)
        return false;
    const D3DXVECTOR3 waist(0.0f, WAIST_HEIGHT, 0.0f);
    return !GameProbe::BehindAWall(at + waist, *cameFrom->GetPosition() + waist);
}

// The shot, once the pedestrian has walked a while toward its node: the
// player stands 10 units ahead of it on its way and fires facing away.
void FireAfterAWalk(const CNormalPedController& walker, const CGameActor& actor)
{
    PullTheTrigger();
    if (!MayFireAgain())
        return;
    const bool walking = walker.GetState() == CNormalPedController::STATE_WALKING && walker.GetDelay() <= 0.0f;
    if (walking)
        ++s_Ped.walkedFrames;
    if (s_Ped.walkedFrames < WALK_BEFORE_SHOT_FRAMES || !walking || walker.GetSidewalkNode() == nullptr)
        return;
    const D3DXVECTOR3 at = actor.m_Model.m_vPosition;
    if (!WayBackCanBeSeen(walker, at))
        return;
    D3DXVECTOR3 toward = *walker.GetSidewalkNode()->GetPosition() - at;
    toward.y = 0.0f;
    D3DXVec3Normalize(&toward, &toward);
    ArmPlayer(at + toward * SHOT_DISTANCE + D3DXVECTOR3(0.0f, 0.5f, 0.0f), toward);
    Shot shot;
    shot.firedAt = s_Seen.frame;
    shot.walkingTo = walker.GetSidewalkNode();
    shot.cameFrom = walker.GetPreviousSidewalkNode();
    s_Ped.shots.push_back(shot);
    s_Ped.walkedFrames = 0;
}

// One frame of its run on its feet, up to speed: where it went, and how
// much nearer the node it came from while on its way back.
void TakeRunStep(Shot& shot, const D3DXVECTOR3& at)
{
    const float step = GroundDistance(at, s_Ped.last);
    shot.runDistance += step;
    ++shot.runFrames;
    if (shot.wayBackOver)
        return;
    const D3DXVECTOR3 node = *shot.cameFrom->GetPosition();
    shot.wayBackCovered += step;
    shot.wayBackGained += GroundDistance(s_Ped.last, node) - GroundDistance(at, node);
    shot.wayBackOver = GroundDistanceSq(at, node) <= CNormalPedController::DEFAULT_ARRIVAL_RADIUS_SQ;
}

// From the alarm until it walks again: the dive played on its body, or a
// blow that threw it.
void WatchForACar(Shot& shot, const CGameActor& actor)
{
    if (shot.alarmedAt == 0 || shot.walkingAgainAt != 0)
        return;
    const char* playing = actor.m_Model.GetAnimationName();
    shot.playedTheDive = shot.playedTheDive || (playing != nullptr && std::string(playing) == DIVE_ANIMATION);
    shot.thrown = shot.thrown || GameProbe::ActorSpeed(actor) > s_Ped.runSpeed + THROWN_MARGIN;
}

// How the run from the last shot goes, frame by frame.
void FollowRun(const CNormalPedController& walker, const CGameActor& actor)
{
    if (s_Ped.shots.empty())
        return;
    Shot& shot = s_Ped.shots.back();
    WatchForACar(shot, actor);
    const D3DXVECTOR3 at = actor.m_Model.m_vPosition;
    const bool walkHeld = walker.GetActionCounters()[WALK_ACTION] != 0;
    if (shot.alarmedAt == 0 && walker.GetDelay() > 0.0f) {
        shot.alarmedAt = s_Seen.frame;
        shot.fleeingToCameFrom = walker.GetSidewalkNode() == shot.cameFrom;
    } else if (shot.alarmedAt != 0 && shot.delayEndedAt == 0) {
        // A dive or a car's blow throws it along the ground: its run is
        // taken on its feet.
        shot.downInDelay = shot.downInDelay || GameProbe::PutDownByACar(walker, actor);
        const bool onItsWay = walker.GetState() == CNormalPedController::STATE_WALKING;
        shot.framesOnItsWay = onItsWay ? shot.framesOnItsWay + 1 : 0;
        shot.wayBackOver = shot.wayBackOver || (!onItsWay && shot.runFrames > 0);
        // The update that ran the delay out walks already.
        const bool running = walker.GetDelay() > 0.0f;
        if (running && !shot.downInDelay && shot.framesOnItsWay > SPEED_UP_FRAMES)
            TakeRunStep(shot, at);
        if (!running)
            shot.delayEndedAt = s_Seen.frame;
        else if (walkHeld)
            ++shot.framesWalkHeldInDelay;
    } else if (shot.delayEndedAt != 0 && shot.walkingAgainAt == 0 && walkHeld) {
        shot.walkingAgainAt = s_Seen.frame;
    }
}

// Once it walks again after the last shot it may be given, or when a shot
// has not alarmed it within the time it is given.
bool RunsOver()
{
    if (s_Ped.shots.empty())
        return false;
    const Shot& last = s_Ped.shots.back();
    if (last.alarmedAt == 0)
        return s_Seen.frame - last.firedAt > ALARM_FRAMES;
    return last.walkingAgainAt != 0 && !MayFireAgain();
}

int FramesToReachTheGoal()
{
    return WALK_TO_GOAL_FRAMES + s_Ped.divesOnTheWay * DIVE_FRAMES;
}

// The pedestrian's way to node 23, its choice there and its runs; true once
// it walks again after a run that shows the flight or after the last shot,
// or could not have reached node 23.
bool FollowSpawnedPedestrian()
{
    const CAIControllerSet* spawned = SpawnedAgent(PED_SPAWN);
    if (spawned == nullptr)
        return false;
    const CAIControllerSet& agent = *spawned;
    const CNormalPedController* walker = agent.GetPedController();
    const CGameActor* actor = agent.GetActor();
    if (walker == nullptr || actor == nullptr)
        return true;
    const D3DXVECTOR3 at = actor->m_Model.m_vPosition;
    const cSidewalknode* goal = g_SidewalkNodes.GetNode(PED_GOAL);
    if (s_Ped.sentAt == 0 && walker->GetSidewalkNode() == goal) {
        s_Ped.sentAt = s_Seen.frame;
        s_Ped.goalTwoLinksAway = TwoLinksAway(*g_SidewalkNodes.GetNode(PED_START), goal);
        s_Ped.walkSpeed = actor->m_fWalkSpeed;
        s_Ped.runSpeed = actor->m_fRunSpeed;
    }
    const int state = walker->GetState();
    if (state != s_Ped.state && state == CNormalPedController::STATE_TURNING_THEN_DIVING) {
        if (s_Ped.sentAt != 0 && s_Ped.reachedAt == 0)
            ++s_Ped.divesOnTheWay;
        else if (s_Ped.reachedAt != 0 && s_Ped.shots.empty())
            ++s_Ped.divesBeforeTheFirstShot;
    }
    s_Ped.state = state;
    if (s_Ped.chosen != nullptr && s_Ped.shots.empty() && walker->GetSidewalkNode() != s_Ped.chosen)
        s_Ped.leftChosen = true;
    if (s_Ped.sentAt != 0 && s_Ped.reachedAt == 0 && walker->GetSidewalkNode() != goal) {
        s_Ped.reachedAt = s_Seen.frame;
        s_Ped.chosen = walker->GetSidewalkNode();
        s_Ped.chosenLinked = LinksTo(*goal, s_Ped.chosen);
        s_Ped.goalDistanceSq = GroundDistanceSq(at, SidewalkPosition(PED_GOAL));
    }
    if (s_Ped.chosen != nullptr) {
        FireAfterAWalk(*walker, *actor);
        FollowRun(*walker, *actor);
    }
    s_Ped.last = at;
    return RunsOver() ||
           (s_Ped.sentAt != 0 && s_Ped.reachedAt == 0 && s_Seen.frame - s_Ped.sentAt > FramesToReachTheGoal());
}

int PedestrianPlay()
{
    return SteadyFrame(FollowSpawnedPedestrian, PED_LAST_FRAME);
}

TEST(GameConsoleTest, APedestrianSpawnedFromTheConsoleWalksToItsNodeAndRunsFromAShot)
{
    s_Ped = Pedestrian();
    s_Ped.shots.reserve(MAX_SHOTS);
    s_pSpawned = nullptr;
    EXPECT_EQ(0, PlayTyping({"set ai spawn ped lizard 387 0 197", "set ai ped goto node 23"}, PedestrianPlay,
                            /*closeConsole=*/true));

    ASSERT_NE(0, s_Ped.sentAt) << "the pedestrian was sent to node 23";
    EXPECT_TRUE(s_Ped.goalTwoLinksAway) << "a neighbour's neighbour of node 21";
    ASSERT_NE(0, s_Ped.reachedAt) << "and reached it";
    EXPECT_LE(s_Ped.reachedAt - s_Ped.sentAt, FramesToReachTheGoal())
        << "within " << WALK_TO_GOAL_FRAMES / STEADY_FRAMES_PER_SECOND << " s, and "
        << DIVE_FRAMES / STEADY_FRAMES_PER_SECOND << " s more for each of its " << s_Ped.divesOnTheWay
        << " dives on the way";
    EXPECT_LE(s_Ped.goalDistanceSq, CNormalPedController::DEFAULT_ARRIVAL_RADIUS_SQ);
    EXPECT_TRUE(s_Ped.chosenLinked) << "it chose a linked node";

    ASSERT_FALSE(s_Ped.shots.empty());
    // A dive near node 23 can carry it so far on that it reaches the node it
    // chose before its way back is in sight.
    EXPECT_TRUE(s_Ped.shots.front().walkingTo == s_Ped.chosen ||
                (s_Ped.leftChosen && s_Ped.divesBeforeTheFirstShot > 0))
        << "the first shot met it on its way from node 23, or a car made it dive before and it walked on from "
           "the node it chose";
    for (const Shot& shot : s_Ped.shots) {
        std::cout << "The shot at frame " << shot.firedAt << ": " << shot.runFrames << " frames of its run on its feet"
                  << (shot.playedTheDive ? ", it dived" : "") << (shot.thrown ? ", a blow threw it" : "") << "\n";
        SCOPED_TRACE("the shot at frame " + std::to_string(shot.firedAt));
        ASSERT_NE(0, shot.alarmedAt) << "the shot alarmed it";
        EXPECT_LE(shot.alarmedAt - shot.firedAt, ALARM_FRAMES);
        ASSERT_NE(0, shot.delayEndedAt);
        EXPECT_EQ(0, shot.framesWalkHeldInDelay) << "it ran, never walked, while the delay ran";
        EXPECT_NE(0, shot.walkingAgainAt) << "it walks once the delay has ended";
    }
    const Shot& run = s_Ped.shots.back();
    for (const Shot& shot : s_Ped.shots) {
        if (&shot != &run)
            EXPECT_TRUE(shot.ACarWasSeen())
                << "the shot at frame " << shot.firedAt << " was followed by another only because a car cut its run "
                << "short, after " << shot.runFrames << " frames on its feet: it dived, or a blow threw it";
    }
    ASSERT_TRUE(run.ShowsTheFlight()) << "in " << s_Ped.shots.size()
                                      << " shots, it ran for a while before any car cut its run short";
    SCOPED_TRACE("the run on its feet from the shot at frame " + std::to_string(run.firedAt));
    EXPECT_TRUE(run.fleeingToCameFrom) << "its controller turned it back to the node leading away from the shot";
    EXPECT_GE(run.wayBackCovered, MIN_WAY_BACK) << "it ran a stretch back toward the node it came from";
    EXPECT_GE(run.wayBackGained, TOWARD_SHARE * run.wayBackCovered)
        << "it came " << run.wayBackGained << " m nearer the node it came from in the " << run.wayBackCovered
        << " m of its run's first stretch";
    // The world steps faster than the game's clock: its pace is taken in the
    // world's seconds, those its speeds are given in.
    const float seconds = static_cast<float>(run.runFrames) / STEADY_FRAMES_PER_SECOND * g_Physics.GetTimeScale();
    const float runningPace = s_Ped.walkSpeed + (s_Ped.runSpeed - s_Ped.walkSpeed) / 2.0f;
    EXPECT_GT(run.runDistance / seconds, runningPace)
        << "it ran, more than halfway from its walking speed of " << s_Ped.walkSpeed << " m/s to its running speed of "
        << s_Ped.runSpeed << " m/s";
}

} // namespace
