// The warehouse as a player plays it, on a copy of the shipped folder, the
// town's pool quiet: the mission waits at the gap in the north wall of the
// walled block, the player walks in from the north with W and the mouse,
// over the pistol the town leaves on the way, and into its circle. Then,
// by the keys, mouse motion and the left button alone, he waits behind the
// wall beside the gap for the patrols to show at it, shoots each he sees,
// and goes on through the gap into the yard, until all three have
// fallen and "You Win!!" shows. Once the mission runs nothing but his input
// acts on the game. A retry there, which takes every weapon carried, finds
// the pistol lying on the way in again, and a few steps arm him.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "AI/AIControllerSet.h"
#include "AI/NormalPoliceController.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/StepTrace.h"
#include "Core/Utility.h"
#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "Level/Level.h"
#include "Physics/Physics.h"
#include "Physics/PhysicsMath.h"
#include "platform/novodex/NxScene.h"
#include "support/GameFolderCopy.h"
#include "support/MenuSpots.h"
#include "support/PlayerHands.h"
#include "support/QueuedTexts.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const int LAST_FRAME = 150 * FRAMES_PER_SECOND;
const char* const WAREHOUSE = "4";
enum { ROW_POSITION = 3 };

// The start circle at the gap, and where the walk to it begins, north of
// the pistol lying on the way.
const D3DXVECTOR3 WAREHOUSE_START(336.0f, 0.5f, 180.0f);
const D3DXVECTOR3 NORTH_OF_THE_START(336.0f, 0.5f, 196.0f);

// The most mouse counts a hand moves in a frame while it aims.
const int MOST_AIM_COUNTS = 10;
// Where on a patrol the player aims: his chest.
const float CHEST_HEIGHT = 1.1f;
// The share of the aim's error a hand takes up in a frame: the view
// follows the mouse a frame late.
const float AIM_GAIN = 0.4f;
// A hand's reaction to a patrol coming into sight.
const int REACTION_FRAMES = FRAMES_PER_SECOND / 3;
// The left button is held while the aim is off by less than this.
const float FIRE_ANGLE = 0.02f;
// The collision groups of the level's walls, as the patrols' line of fire
// reads them.
const NxU32 WALL_GROUPS = 2;
// After a retry, a pistol lies within this of the start: a few steps.
const float MOST_STEPS_TO_THE_PISTOL = 10.0f;

struct Seen {
    bool pistolCarried = false;
    bool started = false;
    float lowestLife = 1e9f;
    bool patrolFired = false;
    std::vector<std::string> texts;
    bool won = false;
    bool retried = false;
    bool armedAfterRetry = true;
    float pistolFromStart = -1.0f;
    bool rearmed = false;
};

Seen s_Seen;

CMission* Current()
{
    return g_MissionManager.GetCurrentMission();
}

bool IsRunning(const char* name)
{
    return Current() != nullptr && Current()->GetName() == name;
}

// The mission texts are queued in the update; read them as the menus draw.
void ReadTexts(const char* step)
{
    if (std::strcmp(step, "CMenuManager::Draw") == 0)
        GatherQueuedTexts(s_Seen.texts);
}

bool Shown(const char* text)
{
    return std::find(s_Seen.texts.begin(), s_Seen.texts.end(), text) != s_Seen.texts.end();
}

D3DXVECTOR3 PlayerAt()
{
    return GetMatrixRow(g_PlayerActor->m_Model.m_matObject, ROW_POSITION);
}

PlayerHands s_Hands;

D3DXVECTOR3 Chest(const CGameActor& patrol)
{
    return StandingPosition(patrol) + D3DXVECTOR3(0.0f, CHEST_HEIGHT, 0.0f);
}

// No wall between the player's camera, where his shots start, and `point`.
bool InSight(const D3DXVECTOR3& point)
{
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
    g_PlayerActor->GetAimRay(&direction, &origin);
    const D3DXVECTOR3 line = point - origin;
    const float length = D3DXVec3Length(&line);
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &line);
    NxRaycastHit hit;
    return g_Physics.GetScene()->raycastClosestShape(NxRay(ToNxVec3(origin), ToNxVec3(unit)), NX_ALL_SHAPES, hit,
                                                     WALL_GROUPS, length) == nullptr;
}

std::vector<CGameActor*> StandingPatrols()
{
    std::vector<CGameActor*> standing;
    if (Current() == nullptr)
        return standing;
    for (CAIControllerSet* agent : Current()->GetAgents()) {
        CGameActor* actor = agent->GetActor();
        if (actor != nullptr && actor->m_fCurrentLife > 0.0f)
            standing.push_back(actor);
    }
    return standing;
}

// The mouse swings the aim onto `point`; once `ready`, the left button is
// held while the aim is on it.
void AimAndFire(const D3DXVECTOR3& point, bool ready)
{
    AimOffset offset;
    if (!ReadAimOffset(point, offset)) {
        s_Hands.HoldButton(SDL_BUTTON_LEFT, false);
        return;
    }
    PushMotion(MouseCounts(offset.turn * AIM_GAIN, MOST_AIM_COUNTS),
               -MouseCounts(offset.pitch * AIM_GAIN, MOST_AIM_COUNTS));
    const bool onIt = ready && std::fabs(offset.turn) < FIRE_ANGLE && std::fabs(offset.pitch) < FIRE_ANGLE;
    s_Hands.HoldButton(SDL_BUTTON_LEFT, onIt);
}

// The way the player takes through the fight, and how long he waits at each
// spot for a patrol to show: first behind the wall west of the gap, where
// the patrols come through it one at a time; then at the gap's edge; then
// into the yard and down its west side, past the tower.
struct Spot {
    D3DXVECTOR3 at;
    int waitFrames;
};
const Spot ROUTE[] = {
    {D3DXVECTOR3(327.0f, 0.0f, 178.0f), 8 * FRAMES_PER_SECOND},
    {D3DXVECTOR3(333.5f, 0.0f, 176.5f), 3 * FRAMES_PER_SECOND},
    {D3DXVECTOR3(333.0f, 0.0f, 170.0f), 2 * FRAMES_PER_SECOND},
    {D3DXVECTOR3(318.0f, 0.0f, 160.0f), 0},
    {D3DXVECTOR3(316.0f, 0.0f, 140.0f), 0},
    {D3DXVECTOR3(322.0f, 0.0f, 128.0f), 60 * FRAMES_PER_SECOND},
};
const size_t ROUTE_LENGTH = sizeof(ROUTE) / sizeof(ROUTE[0]);
// Near enough a spot to wait there.
const float AT_SPOT = 1.5f;
// The player does not shoot at a patrol further off than this: the tower's
// shell stops no shot, and one through it is no fair play.
const float SHOOTING_RANGE = 35.0f;

size_t s_Spot = 0;
// Frames a patrol has been in sight; the first shot waits for a reaction.
int s_SightedFrames = 0;
int s_Waited = 0;

// The nearest patrol still standing that a shot from here would reach.
CGameActor* PatrolInSight()
{
    CGameActor* nearest = nullptr;
    for (CGameActor* patrol : StandingPatrols()) {
        if (GroundDistance(StandingPosition(*patrol), PlayerAt()) > SHOOTING_RANGE || !InSight(Chest(*patrol)))
            continue;
        if (nearest == nullptr || GroundDistance(StandingPosition(*patrol), PlayerAt()) <
                                      GroundDistance(StandingPosition(*nearest), PlayerAt()))
            nearest = patrol;
    }
    return nearest;
}

// On along the route, waiting at each spot its time.
void Advance()
{
    const Spot& spot = ROUTE[s_Spot];
    if (!s_Hands.WalkTowards(spot.at, AT_SPOT) && s_Waited == 0)
        return;
    if (++s_Waited < spot.waitFrames || s_Spot + 1 == ROUTE_LENGTH)
        return;
    ++s_Spot;
    s_Waited = 0;
}

// The patrols' "Fire" action, held.
bool APatrolFires()
{
    const int fireAction = 11;
    const uint8_t held = 2;
    for (CAIControllerSet* agent : Current()->GetAgents()) {
        const CNormalPoliceController* police = agent->m_pPoliceController.get();
        if (police != nullptr && police->GetActionCounters()[fireAction] == held)
            return true;
    }
    return false;
}

// A patrol in sight is shot at where the player stands; else he goes on.
bool Fight(int)
{
    if (!IsRunning(WAREHOUSE)) {
        s_Hands.LetGo();
        s_Seen.won = Shown("You Win!!");
        return true;
    }
    s_Seen.lowestLife = std::min(s_Seen.lowestLife, g_PlayerActor->m_fCurrentLife);
    s_Seen.patrolFired |= APatrolFires();
    CGameActor* target = PatrolInSight();
    if (target == nullptr) {
        s_SightedFrames = 0;
        s_Hands.HoldButton(SDL_BUTTON_LEFT, false);
        Advance();
        return false;
    }
    s_Hands.StandStill();
    AimAndFire(Chest(*target), ++s_SightedFrames > REACTION_FRAMES);
    return false;
}

bool IsCarryingAPistol()
{
    const CWeapon* weapon = g_PlayerActor->GetCurrentWeapon();
    return weapon != nullptr && weapon->m_iWeaponID == WEAPON_PISTOL;
}

// The travel to the waiting mission and the walk over the pistol into its
// circle: the first stages of both cases.
std::vector<PlayStage> ArriveArmed()
{
    return {
        // Travel: the mission waits, the player north of it, facing it.
        {2,
         [](int) {
             QuietThePool();
             g_MissionManager.CreateMission(WAREHOUSE);
             PlacePlayer(NORTH_OF_THE_START, WAREHOUSE_START);
             return true;
         }},
        {20 * FRAMES_PER_SECOND,
         [](int) {
             s_Hands.WalkTowards(WAREHOUSE_START, 0.0f);
             s_Seen.pistolCarried = IsCarryingAPistol();
             if (!IsRunning(WAREHOUSE))
                 return false;
             s_Seen.started = true;
             s_Hands.LetGo();
             return true;
         }},
    };
}

std::vector<PlayStage> FightStages()
{
    std::vector<PlayStage> stages = ArriveArmed();
    stages.push_back({120 * FRAMES_PER_SECOND, Fight});
    return stages;
}

// Where a weapon lies: its place in the town.
D3DXVECTOR3 LyingAt(const CWeapon& weapon)
{
    return GetMatrixRow(weapon.m_matPos, ROW_POSITION);
}

// The pistol lying nearest the player; null when none lies in the town.
const CWeapon* NearestLyingPistol()
{
    const CWeapon* nearest = nullptr;
    for (const std::unique_ptr<CWeapon>& weapon : g_pLevel->GetWeapons()) {
        if (weapon->m_iWeaponID != WEAPON_PISTOL)
            continue;
        if (nearest == nullptr ||
            GroundDistance(LyingAt(*weapon), PlayerAt()) < GroundDistance(LyingAt(*nearest), PlayerAt()))
            nearest = weapon.get();
    }
    return nearest;
}

bool ClickRetry(int frame)
{
    if (!ClickAt(PausedMenuSpots::RETRY, frame))
        return false;
    s_Seen.retried = IsRunning(WAREHOUSE);
    s_Seen.armedAfterRetry = g_PlayerActor->GetCurrentWeapon() != nullptr;
    const CWeapon* pistol = NearestLyingPistol();
    s_Seen.pistolFromStart = pistol != nullptr ? GroundDistance(LyingAt(*pistol), WAREHOUSE_START) : -1.0f;
    return true;
}

// To the nearest pistol and over it.
bool Rearm(int)
{
    const CWeapon* pistol = NearestLyingPistol();
    if (IsCarryingAPistol() || pistol == nullptr) {
        s_Hands.LetGo();
        s_Seen.rearmed = IsCarryingAPistol();
        return true;
    }
    s_Hands.WalkTowards(LyingAt(*pistol), 0.0f);
    return false;
}

std::vector<PlayStage> RetryStages()
{
    std::vector<PlayStage> stages = ArriveArmed();
    stages.push_back({FRAMES_PER_SECOND, [](int frame) { return TypeKeys({SDL_SCANCODE_ESCAPE}, frame); }});
    stages.push_back({FRAMES_PER_CLICK, ClickRetry});
    stages.push_back({10 * FRAMES_PER_SECOND, Rearm});
    return stages;
}

// Plays `stages` from a fresh start; the number of stages that ran to
// their end.
int Play(const std::vector<PlayStage>& stages)
{
    s_Seen = Seen();
    s_Hands = PlayerHands();
    s_Spot = 0;
    s_Waited = 0;
    s_SightedFrames = 0;
    g_StepTrace = ReadTexts;
    int stagesEnded = 0;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(stages, FRAME_MS, LAST_FRAME, stagesEnded)));
    g_StepTrace = nullptr;
    return stagesEnded;
}

TEST(GameWarehouseTest, ThePlayerTakesThePistolOnTheWayAndShootsTheThreePatrolsFromCover)
{
    GameFolderCopy dir;
    const std::vector<PlayStage> stages = FightStages();
    EXPECT_EQ(static_cast<int>(stages.size()), Play(stages)) << "every stage ran to its end";

    EXPECT_TRUE(s_Seen.pistolCarried);
    EXPECT_TRUE(s_Seen.started);
    EXPECT_TRUE(Shown("Stop the people in the warehouse."));
    EXPECT_TRUE(s_Seen.patrolFired) << "it was a fight";
    EXPECT_GT(s_Seen.lowestLife, 0.0f);
    EXPECT_TRUE(s_Seen.won);
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

TEST(GameWarehouseTest, ARetryTakesThePistolAndThePlayerPicksItUpAgainByTheStart)
{
    GameFolderCopy dir;
    const std::vector<PlayStage> stages = RetryStages();
    EXPECT_EQ(static_cast<int>(stages.size()), Play(stages)) << "every stage ran to its end";

    EXPECT_TRUE(s_Seen.pistolCarried);
    EXPECT_TRUE(s_Seen.retried);
    EXPECT_FALSE(s_Seen.armedAfterRetry) << "the retry reads the town again, the player's weapons cleared";
    EXPECT_GT(s_Seen.pistolFromStart, 0.0f);
    EXPECT_LT(s_Seen.pistolFromStart, MOST_STEPS_TO_THE_PISTOL);
    EXPECT_TRUE(s_Seen.rearmed);
}

} // namespace
