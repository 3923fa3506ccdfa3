// Missions played to their wins as a player plays them, in the whole game on
// a copy of the shipped folder, on a steady 16 ms frame, in the town as the
// level populates it. A mission is opened as the win before it opens it, and
// the player is put in its start circle (or, for the chase, at it) before it
// starts; from then on the test only holds keys, moves the mouse and clicks:
// weapon training's three crates shot with the pistol it places, and the
// chase driven through its checkpoints in the sedan parked on the verge of
// the east road.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "AI/AIControllerSet.h"
#include "AI/ChaseCarController.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/StepTrace.h"
#include "Core/Utility.h"
#include "Game/CheckPointMission.h"
#include "Game/Extras.h"
#include "Game/MissionManager.h"
#include "Level/Level.h"
#include "Level/LevelObject.h"
#include "support/GameFolderCopy.h"
#include "support/PlayerHands.h"
#include "support/MissionWatch.h"
#include "support/QueuedTexts.h"
#include "support/ScriptedGame.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const char* const WIN_TEXT = "You Win!!";

struct Seen {
    int lastStage = 0;
    bool started = false;
    bool armed = false;
    int shots = 0;
    bool won = false;
    std::vector<std::string> listedAfterWin;
    bool extraGranted = false;
    std::vector<int> chaserStatesAfterWin;
    std::vector<bool> chasersLaunched;
    bool carTaken = false;
    // Where the car stood, and which mission ran, as the way to the chase's
    // circle ended.
    std::string beforeTheChase;
    int checkPointsPassed = -1;
};

Seen s_Seen;
PlayerHands s_Hands;
// The mission as it runs; null before it starts.
CMission* s_pMission = nullptr;

// Opened as the win before it opens it, with the player put in (or at) its
// start circle, facing `facing`; over once it runs.
PlayStage Open(const char* name, bool create, const D3DXVECTOR3& start, const D3DXVECTOR3& facing)
{
    return {5 * FRAMES_PER_SECOND, [=](int frame) {
                if (frame == 0) {
                    if (create)
                        g_MissionManager.CreateMission(name);
                    PlacePlayer(start, facing);
                }
                if (!IsMissionRunning(name))
                    return false;
                s_pMission = CurrentMission();
                s_Seen.started = true;
                return true;
            }};
}

// Over once the mission has left, won: what it leaves is read.
bool WonAndGone(const char* name, const char* extra)
{
    if (IsMissionRunning(name))
        return false;
    s_Hands.LetGo();
    s_Seen.won = WasShown(WIN_TEXT);
    for (size_t i = 0; i < g_MissionManager.GetMissionCount(); ++i)
        s_Seen.listedAfterWin.push_back(g_MissionManager.GetMission(i)->GetName());
    s_Seen.extraGranted =
        std::find(g_UnlockedExtras.begin(), g_UnlockedExtras.end(), extra) != g_UnlockedExtras.end();
    return true;
}

int StateOf(const CStateMachine& machine)
{
    return machine.IsChangePending() ? machine.GetNextState() : machine.GetState();
}

// A run's chasers, the level's agents: they outlive the won mission.
std::vector<CAIControllerSet*> s_Chasers;

// Each chaser that has been seen in pursuit.
void WatchTheChasers()
{
    s_Seen.chasersLaunched.resize(s_Chasers.size(), false);
    for (size_t i = 0; i < s_Chasers.size(); ++i) {
        const CChaseCarController* chase = s_Chasers[i]->GetChaseController();
        s_Seen.chasersLaunched[i] =
            s_Seen.chasersLaunched[i] || (chase != nullptr && StateOf(*chase) == CChaseCarController::STATE_PURSUIT);
    }
}

// Over once the run has left, won: where the player got to and what the
// chasers do then are read too.
bool RunWonAndGone(const char* name, const char* extra)
{
    if (IsMissionRunning(name))
        return false;
    for (CAIControllerSet* chaser : s_Chasers)
        s_Seen.chaserStatesAfterWin.push_back(StateOf(*chaser->GetChaseController()));
    s_Seen.checkPointsPassed = g_PlayerActor->m_iCheckpoint;
    return WonAndGone(name, extra);
}

// On foot, this near a waypoint counts as there.
const float STOP_AT = 0.5f;
size_t s_NextWaypoint = 0;

PlayStage WalkStage(std::vector<D3DXVECTOR3> waypoints, int seconds)
{
    return {seconds * FRAMES_PER_SECOND, [waypoints](int frame) {
                if (frame == 0)
                    s_NextWaypoint = 0;
                return s_Hands.WalkAlong(waypoints, s_NextWaypoint, STOP_AT);
            }};
}

// A walk onto the weapon lying at `at`; over once the player holds it.
PlayStage PickUp(const D3DXVECTOR3& at, int weaponId)
{
    return {10 * FRAMES_PER_SECOND, [at, weaponId](int) {
                s_Seen.armed = s_Hands.PickUp(at, weaponId, STOP_AT);
                return s_Seen.armed;
            }};
}

void Play(const std::vector<PlayStage>& stages, int lastFrame)
{
    s_Seen = Seen();
    ShownTexts().clear();
    s_Hands = PlayerHands();
    s_pMission = nullptr;
    s_Chasers.clear();
    g_StepTrace = GatherShownTexts;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(stages, FRAME_MS, lastFrame, s_Seen.lastStage)));
    g_StepTrace = nullptr;
    EXPECT_EQ(static_cast<int>(stages.size()), s_Seen.lastStage) << "every stage ran to its end";
}

// ---- Weapon training ----

const D3DXVECTOR3 TRAINING_START(-70.0f, 0.5f, -90.0f);
// The crates stand south of the start.
const D3DXVECTOR3 SOUTH(0.0f, 0.0f, -1.0f);
// Where the pistol lies.
const D3DXVECTOR3 TRAINING_PISTOL(-68.0f, 0.5f, -90.0f);
// A shot is fired once the aim is this near the crate's middle.
const float CRATE_AIM = 0.15f;

// The crate to shoot next: the first the mission placed that still stands.
CLevelObject* NextCrate()
{
    for (CLevelObject* crate : s_pMission->GetSpawnedObjects())
        if (crate->m_fHull > 0.0f)
            return crate;
    return nullptr;
}

// Aimed at each crate in turn, the left button pressed for one shot at a
// time while the aim holds.
bool ShootTheCrates(int frame)
{
    if (!IsMissionRunning("1"))
        return true;
    CLevelObject* crate = NextCrate();
    if (crate == nullptr) {
        s_Hands.LetGo();
        return true;
    }
    const bool aimed = s_Hands.AimAt(crate->GetPosition(), CRATE_AIM);
    const bool pressing = frame % (2 * PRESS_FRAMES) < PRESS_FRAMES;
    if (aimed && pressing && frame % (2 * PRESS_FRAMES) == 0)
        ++s_Seen.shots;
    s_Hands.HoldButton(SDL_BUTTON_LEFT, aimed && pressing);
    return false;
}

TEST(GameMissionRunsTest, WeaponTrainingIsWonWithThePistolItPlacesShotAtEachCrate)
{
    GameFolderCopy dir;
    const std::vector<PlayStage> stages = {
        Open("1", true, TRAINING_START, TRAINING_START + SOUTH),
        PickUp(TRAINING_PISTOL, WEAPON_PISTOL),
        {30 * FRAMES_PER_SECOND, ShootTheCrates},
        {8 * FRAMES_PER_SECOND, [](int) { return WonAndGone("1", "RocketLauncher"); }},
    };
    Play(stages, 50 * FRAMES_PER_SECOND);

    EXPECT_TRUE(s_Seen.started);
    EXPECT_TRUE(s_Seen.armed);
    EXPECT_GT(s_Seen.shots, 0);
    EXPECT_TRUE(WasShown("Shoot the three crates"));
    EXPECT_TRUE(WasShown("2 left to shoot"));
    EXPECT_TRUE(WasShown("1 left to shoot")) << "one count's text reads for one crate as for two";
    EXPECT_TRUE(s_Seen.won);
    EXPECT_TRUE(s_Seen.extraGranted);
    EXPECT_EQ(s_Seen.listedAfterWin.end(),
              std::find(s_Seen.listedAfterWin.begin(), s_Seen.listedAfterWin.end(), "1"));
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}


// ---- The chase ----

const D3DXVECTOR3 CHASE_START(380.0f, 0.5f, 276.0f);
// The sedan parked on the verge beyond the east road's sidewalk, facing
// north, and the way to it along the north road.
const D3DXVECTOR3 LOOP_SEDAN(484.0f, 0.5f, 240.0f);
const D3DXVECTOR3 NORTH_EAST_CORNER(463.0f, 0.5f, 278.0f);
const D3DXVECTOR3 BESIDE_THE_SEDAN(481.0f, 0.5f, 243.0f);
const int SEATED_FRAMES = 20;
// Its way back to the chase's circle, the turn west started early, clear of
// the destruction's circle at the corner; then the chase's own way: each
// checkpoint and the crossings between them.
// Along the north road's south side, clear of the destruction run's circle
// at (460, 290) on its north side, which a car driven through would start.
// The car stops on the chase circle's middle, from whichever side a knock
// from the traffic brings it in, with its driver's seat well inside.
const std::vector<D3DXVECTOR3> TO_THE_CHASE = {D3DXVECTOR3(482.0f, 0.5f, 256.0f), D3DXVECTOR3(466.0f, 0.5f, 268.0f),
                                               D3DXVECTOR3(456.0f, 0.5f, 274.0f), CHASE_START};
const float ON_THE_MIDDLE = 1.0f;
const std::vector<D3DXVECTOR3> THE_CHASE = {
    D3DXVECTOR3(330.0f, 0.5f, 280.0f), D3DXVECTOR3(290.0f, 0.5f, 280.0f), D3DXVECTOR3(290.0f, 0.5f, 235.0f),
    D3DXVECTOR3(290.0f, 0.5f, 190.0f), D3DXVECTOR3(335.0f, 0.5f, 190.0f), D3DXVECTOR3(380.0f, 0.5f, 190.0f),
    D3DXVECTOR3(380.0f, 0.5f, 145.0f), D3DXVECTOR3(380.0f, 0.5f, 100.0f), D3DXVECTOR3(430.0f, 0.5f, 100.0f)};
CCar* s_pCar = nullptr;

CCar* NearestCar(const D3DXVECTOR3& point)
{
    CCar* nearest = nullptr;
    for (CCar* car : g_pLevel->GetActiveCars())
        if (nearest == nullptr || GroundDistance(CarPosition(*car), point) < GroundDistance(CarPosition(*nearest), point))
            nearest = car;
    return nearest;
}

TEST(GameMissionRunsTest, TheChaseIsWonDrivenThroughItsCheckpointsInTheSedanParkedByTheEastRoad)
{
    GameFolderCopy dir;
    s_pCar = nullptr;
    const std::vector<PlayStage> stages = {
        // Put at the chase's circle before it opens, the player walks to the
        // parked sedan.
        {1,
         [](int) {
             PlacePlayer(CHASE_START, NORTH_EAST_CORNER);
             return true;
         }},
        WalkStage({NORTH_EAST_CORNER, BESIDE_THE_SEDAN}, 40),
        // The chase opens as the timed loop's win opens it; F.
        {2 * FRAMES_PER_SECOND,
         [](int frame) {
             if (frame == 0) {
                 g_MissionManager.CreateMission("2");
                 s_pCar = NearestCar(LOOP_SEDAN);
             }
             if (!TypeKeys({SDL_SCANCODE_F}, frame) || frame < SEATED_FRAMES)
                 return false;
             s_Seen.carTaken = s_pCar != nullptr && g_PlayerActor->m_pCar == s_pCar;
             s_NextWaypoint = 0;
             return true;
         }},
        // Driven into the circle, where the chase starts.
        {40 * FRAMES_PER_SECOND,
         [](int) {
             if (!s_Seen.carTaken)
                 return true;
             s_Hands.DriveAlong(*s_pCar, TO_THE_CHASE, s_NextWaypoint, ON_THE_MIDDLE);
             const D3DXVECTOR3 at = CarPosition(*s_pCar);
             const CMission* running = CurrentMission();
             s_Seen.beforeTheChase = "the car at (" + std::to_string(at.x) + ", " + std::to_string(at.z) +
                                     "), mission " + (running != nullptr ? running->GetName() : "none") + " running";
             if (!IsMissionRunning("2"))
                 return false;
             s_pMission = CurrentMission();
             s_Chasers = s_pMission->GetAgents();
             s_Seen.started = true;
             s_NextWaypoint = 0;
             return true;
         }},
        {90 * FRAMES_PER_SECOND,
         [](int) {
             if (!s_Seen.started)
                 return true;
             WatchTheChasers();
             if (RunWonAndGone("2", "Sniper"))
                 return true;
             s_Hands.DriveAlong(*s_pCar, THE_CHASE, s_NextWaypoint);
             return false;
         }},
    };
    Play(stages, 180 * FRAMES_PER_SECOND);

    EXPECT_TRUE(s_Seen.carTaken);
    EXPECT_TRUE(s_Seen.started) << s_Seen.beforeTheChase;
    EXPECT_EQ(std::vector<bool>(2, true), s_Seen.chasersLaunched);
    EXPECT_EQ(5, s_Seen.checkPointsPassed);
    EXPECT_TRUE(s_Seen.won);
    EXPECT_TRUE(s_Seen.extraGranted);
    EXPECT_EQ(std::vector<int>(2, CChaseCarController::STATE_IDLE), s_Seen.chaserStatesAfterWin);
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace
