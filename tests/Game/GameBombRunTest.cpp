// The bomb run (mission 3) as a player plays it, on a copy of the shipped
// folder and a steady 16 ms frame, in the town as the level loads it: its
// traffic, pedestrians and police on. Put in the run's start circle before
// it starts, the player then acts by the keys, the mouse and its buttons
// alone: he walks over the C4, on round the walled block to the sidewalk
// south of the target sedan parked on the verge, aims at it and holds the
// left button to throw a charge at it from there, backs out of the blast's
// reach and sets the charge off with the right button, then runs the
// getaway through the checkpoints while the chaser the target woke hunts
// him and the police the blast brought come for him and fire, until "You
// Win!!" shows.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIControllerSet.h"
#include "AI/ChaseCarController.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Projectile.h"
#include "Actors/Weapon.h"
#include "Core/Clock.h"
#include "Core/StepTrace.h"
#include "Core/Utility.h"
#include "Game/CheckPointMission.h"
#include "Game/Extras.h"
#include "Game/MissionManager.h"
#include "Level/Level.h"
#include "support/GameFolderCopy.h"
#include "support/GameProbe.h"
#include "support/PlayerHands.h"
#include "support/MissionWatch.h"
#include "support/QueuedTexts.h"
#include "support/RandomDraws.h"
#include "support/ScriptedGame.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const int LAST_FRAME = 170 * FRAMES_PER_SECOND;
const char* const BOMB_RUN = "3";
const char* const WIN_TEXT = "You Win!!";
// The game's draws, the same each run: the table is filled before the game
// starts. With this seed the blast takes a passing car with the target, the
// player is wanted enough for the police, and an officer drives after him
// and runs him down the getaway shooting while the chaser hunts him. Only
// the police need this seed: on another the run is won all the same, but
// no car may be passing when the charge blows, and then no police come,
// and their checks say so (OwnSeedOnly).
const uint32_t SEED = 2036264712;

// The run's start circle and the C4 lying at its first checkpoint.
const D3DXVECTOR3 START(300.0f, 0.5f, 110.0f);
const D3DXVECTOR3 C4(340.0f, 0.5f, 100.0f);
// The target on the verge beyond the middle road's east sidewalk.
const D3DXVECTOR3 TARGET(394.0f, 0.5f, 152.0f);
// Round the walled block's south-east corner, over the middle road where
// it meets the south road, and up its east sidewalk to where the charge is
// thrown from, 12 m short of the target.
const std::vector<D3DXVECTOR3> TO_THE_THROW = {D3DXVECTOR3(368.0f, 0.5f, 108.0f), D3DXVECTOR3(388.0f, 0.5f, 112.0f),
                                               D3DXVECTOR3(389.0f, 0.5f, 140.0f)};
// Back down the sidewalk beyond the blast's 15 m, to set it off.
const D3DXVECTOR3 OUT_OF_REACH(388.0f, 0.5f, 124.0f);
// The throw aims at the target's roof.
const D3DXVECTOR3 ABOVE_THE_ROOF(0.0f, 1.0f, 0.0f);
const float THROW_AIM = 0.3f;
// About 1.2 s on the left button: the charge flies about 10 m, to the car.
const int THROW_FRAMES = 75;
const int LANDING_FRAMES = 2 * FRAMES_PER_SECOND;
// The run's car this near where the target is parked is the target.
const float NEAR_THE_TARGET = 3.0f;
// On foot, this near a waypoint counts as there.
const float STOP_AT = 0.5f;
// The getaway runs on to each checkpoint's middle.
const float CHECKPOINT_REACH = 2.0f;
// The player's checkpoint index once he has been by the target.
const int PAST_THE_TARGET = 2;

struct Seen {
    int lastStage = 0;
    // Each text as it first appeared, in order.
    bool armed = false;
    bool targetWholeAtTheRightButton = false;
    bool targetBurning = false;
    float chargeFlew = 0.0f;
    bool chargeOnTheTarget = false;
    int chaserStateAtTarget = -1;
    int chaserStateAtTheWin = -1;
    int chaserStateAfterTheWin = -1;
    // The chaser's nearest to the player once it was woken.
    float chaserNearest = 1e9f;
    int checkPointsPassed = -1;
    float lifeAtTheWin = 0.0f;
    // From the right button on: the blast's crimes bring them.
    PoliceWatch police;
    // How the player stood when the run left.
    std::string leftWith;
    bool nextMissionListed = false;
    bool extraGranted = false;
};

Seen s_Seen;
PlayerHands s_Hands;
CMission* s_pRun = nullptr;
CCar* s_pTarget = nullptr;
CAIControllerSet* s_pChaser = nullptr;
size_t s_NextWaypoint = 0;

int StateOf(const CStateMachine& machine)
{
    return machine.IsChangePending() ? machine.GetNextState() : machine.GetState();
}

// Put in the start circle, facing the C4, before the run starts; over once
// it runs, its target and chaser found.
bool StartTheRun(int frame)
{
    if (frame == 0)
        PlacePlayer(START, C4);
    if (!IsMissionRunning(BOMB_RUN))
        return false;
    s_pRun = CurrentMission();
    for (CCar* car : s_pRun->GetSpawnedCars())
        if (GroundDistance(CarPosition(*car), TARGET) < NEAR_THE_TARGET)
            s_pTarget = car;
    if (!s_pRun->GetAgents().empty())
        s_pChaser = s_pRun->GetAgents().front();
    return s_pTarget != nullptr && s_pChaser != nullptr;
}

bool WalkOverTheC4(int)
{
    s_Seen.armed = s_Hands.PickUp(C4, WEAPON_C4, STOP_AT);
    return s_Seen.armed;
}

// Through `waypoints`, round whatever stops him on the way.
PlayStage WalkThrough(std::vector<D3DXVECTOR3> waypoints, int seconds)
{
    return {seconds * FRAMES_PER_SECOND, [waypoints](int frame) {
                if (frame == 0)
                    s_NextWaypoint = 0;
                return s_Hands.WalkRoundAlong(waypoints, s_NextWaypoint, STOP_AT);
            }};
}

bool AimAtTheTarget()
{
    return s_Hands.AimAt(CarPosition(*s_pTarget) + ABOVE_THE_ROOF, THROW_AIM);
}

// Aimed, the left button held and let go; over once the charge has landed.
bool ThrowTheCharge(int frame)
{
    AimAtTheTarget();
    s_Hands.HoldButton(SDL_BUTTON_LEFT, frame < THROW_FRAMES);
    if (frame < THROW_FRAMES + LANDING_FRAMES)
        return false;
    const CProjectile* charge = g_PlayerActor->GetCurrentWeapon()->m_LastProjectile.m_pProjectile;
    if (charge == nullptr)
        return true;
    const D3DXVECTOR3 landed = GetMatrixRow(charge->m_matFinal, 3);
    s_Seen.chargeFlew = GroundDistance(landed, charge->m_vLaunchPosition);
    s_Seen.chargeOnTheTarget = charge->m_pParentMatrix == s_pTarget->m_CollisionObject.m_pDrawMatrix;
    return true;
}

// The right button sets the charge off; over once the target burns.
bool SetItOff(int frame)
{
    s_Seen.police.Look();
    if (frame == 0)
        s_Seen.targetWholeAtTheRightButton = s_pTarget->m_fHull > 0.0f;
    s_Hands.HoldButton(SDL_BUTTON_RIGHT, frame < PRESS_FRAMES);
    s_Seen.targetBurning = s_pTarget->m_fHull < 0.0f;
    return s_Seen.targetBurning && frame > PRESS_FRAMES;
}

// Once the run has left, won: what it leaves is read.
bool WonAndGone()
{
    if (IsMissionRunning(BOMB_RUN))
        return false;
    s_Hands.LetGo();
    const D3DXVECTOR3 at = GetMatrixRow(g_PlayerActor->m_Model.m_matWorld, 3);
    s_Seen.leftWith = "checkpoint " + std::to_string(g_PlayerActor->m_iCheckpoint) + ", " +
                      std::to_string(g_PlayerActor->m_fCurrentLife) + " health, at (" + std::to_string(at.x) + ", " +
                      std::to_string(at.z) + ")";
    for (size_t i = 0; i < g_MissionManager.GetMissionCount(); ++i)
        s_Seen.nextMissionListed |= g_MissionManager.GetMission(i)->GetName() == "4";
    s_Seen.extraGranted = std::find(g_UnlockedExtras.begin(), g_UnlockedExtras.end(), "C4") != g_UnlockedExtras.end();
    return true;
}

// On to each checkpoint still to reach, on foot and round whatever stops
// him (a car waiting for him to leave its way), until the run is won and
// has left.
bool RunTheGetaway(int)
{
    s_Seen.police.Look();
    if (WonAndGone()) {
        s_Seen.chaserStateAfterTheWin = StateOf(*s_pChaser->GetChaseController());
        return true;
    }
    const int index = g_PlayerActor->m_iCheckpoint;
    const D3DXVECTOR3 player = GetMatrixRow(g_PlayerActor->m_Model.m_matWorld, 3);
    const float apart = GroundDistance(CarPosition(*s_pChaser->GetCar()), player);
    s_Seen.chaserNearest = std::min(s_Seen.chaserNearest, apart);
    if (index == PAST_THE_TARGET && s_Seen.chaserStateAtTarget < 0)
        s_Seen.chaserStateAtTarget = StateOf(*s_pChaser->GetChaseController());
    const auto& run = dynamic_cast<const CCheckPointMission&>(*s_pRun);
    if (index >= 0 && static_cast<size_t>(index) < run.GetCheckPointCount()) {
        s_Hands.WalkRoundTowards(run.GetCheckPoint(static_cast<size_t>(index)).GetPosition(), CHECKPOINT_REACH);
        return false;
    }
    if (s_Seen.checkPointsPassed < 0) {
        s_Seen.checkPointsPassed = index;
        s_Seen.lifeAtTheWin = g_PlayerActor->m_fCurrentLife;
        s_Seen.chaserStateAtTheWin = StateOf(*s_pChaser->GetChaseController());
    }
    s_Hands.LetGo();
    return false;
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<PlayStage> stages = {
        {5 * FRAMES_PER_SECOND, StartTheRun},
        {10 * FRAMES_PER_SECOND, WalkOverTheC4},
        WalkThrough(TO_THE_THROW, 40),
        {5 * FRAMES_PER_SECOND, [](int) { return AimAtTheTarget(); }},
        {THROW_FRAMES + LANDING_FRAMES + 1, ThrowTheCharge},
        WalkThrough({OUT_OF_REACH}, 10),
        {3 * FRAMES_PER_SECOND, SetItOff},
        {80 * FRAMES_PER_SECOND, RunTheGetaway},
    };
    return stages;
}

TEST(GameBombRunTest, TheC4ThrownAtTheParkedTargetIsSetOffAndTheGetawayIsRunPastTheChaser)
{
    GameFolderCopy dir;
    PlaySeed(SEED);
    g_StepTrace = GatherShownTexts;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(Stages(), FRAME_MS, LAST_FRAME, s_Seen.lastStage)));
    g_StepTrace = nullptr;

    EXPECT_EQ(static_cast<int>(Stages().size()), s_Seen.lastStage) << "every stage ran to its end";
    EXPECT_TRUE(s_Seen.armed);
    EXPECT_GT(s_Seen.chargeFlew, 8.0f) << "thrown from where the player stood";
    EXPECT_TRUE(s_Seen.chargeOnTheTarget) << "it sticks to the car";
    EXPECT_TRUE(s_Seen.targetWholeAtTheRightButton) << "the charge waits for the right button";
    EXPECT_TRUE(s_Seen.targetBurning);
    const std::vector<std::string> steps = {"Get the C4", "Destroy The Car With the C4", "Follow the CheckPoints",
                                            WIN_TEXT};
    std::vector<std::string> shown;
    for (const std::string& text : ShownTexts())
        if (std::find(steps.begin(), steps.end(), text) != steps.end())
            shown.push_back(text);
    EXPECT_EQ(steps, shown);
    EXPECT_EQ(CChaseCarController::STATE_PURSUIT, s_Seen.chaserStateAtTarget) << "woken by the target";
    EXPECT_EQ(CChaseCarController::STATE_PURSUIT, s_Seen.chaserStateAtTheWin) << "after him all the way";
    EXPECT_EQ(CChaseCarController::STATE_IDLE, s_Seen.chaserStateAfterTheWin) << "stopped by the win";
    EXPECT_EQ(4, s_Seen.checkPointsPassed) << "the run left with the player at " << s_Seen.leftWith;
    EXPECT_GT(s_Seen.lifeAtTheWin, 0.0f);
    EXPECT_TRUE(s_Seen.police.Came()) << OwnSeedOnly() << "the police came for him";
    EXPECT_TRUE(s_Seen.police.Fired()) << OwnSeedOnly() << "and fired at him";
    std::printf("The bomb run won with %.0f health, the charge thrown %.1f m, the chaser %.1f m from him at its nearest\n",
                s_Seen.lifeAtTheWin, s_Seen.chargeFlew, s_Seen.chaserNearest);
    EXPECT_TRUE(s_Seen.nextMissionListed) << "the warehouse opens";
    EXPECT_TRUE(s_Seen.extraGranted);
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace
