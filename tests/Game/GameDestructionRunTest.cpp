// The destruction run (mission 5) as a player plays it, on the shipped
// content in the town as the level populates it: put in its start circle
// before it starts, he walks over the rocket launcher lying there, turns
// with the mouse toward each parked sedan in turn and fires with the left
// button.
// Nothing is placed or damaged by the test once the run is on. The run
// counts its sedans down, wins with the rockets the launcher gives and
// grants the grenade.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/StepTrace.h"
#include "Game/Extras.h"
#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "Level/Level.h"
#include "platform/novodex/NxActor.h"
#include "support/GameFolderCopy.h"
#include "support/MissionWatch.h"
#include "support/QueuedTexts.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/PlayerHands.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const int LAST_FRAME = 60 * FRAMES_PER_SECOND;
const char* const DESTRUCTION = "5";

// The run's start circle, and where its launcher lies (5Pre.txt).
const D3DXVECTOR3 START(460.0f, 0.5f, 290.0f);
const D3DXVECTOR3 LAUNCHER(463.0f, 0.3f, 292.0f);
const size_t RUN_SEDANS = 3;
// The most mouse counts a hand moves in a frame while it aims.
const int MOST_AIM_COUNTS = 400;
// Frames a hand waits for the view between two moves, and the share of the
// way it moves the mouse each time.
const int SETTLE_FRAMES = 10;
const float HAND_GAIN = 0.8f;
const float PICK_UP_REACH = 0.5f;
// Radians off the sedan's middle at which the player lets fly.
const float FIRE_ANGLE = 0.02f;
// Frames the aim must hold before the click, and the wait after it for the
// rocket to fly, burst and its blast to spread.
const int STEADY_FRAMES = 10;
const int BLAST_FRAMES = 3 * FRAMES_PER_SECOND;

struct Seen {
    int lastStage = 0;
    // The run's count and its end, each as it first appeared, in order.
    bool launcherTaken = false;
    int rocketsFired = 0;
    int rocketsCarried = 0;
    bool grenade = false;
    float lifeAtEnd = 0.0f;
    // The cars the run placed, the sedans among them, and those that burn at
    // its end.
    size_t carsPlaced = 0;
    size_t sedansPlaced = 0;
    size_t sedansBurnt = 0;
};

Seen s_Seen;
// The car grid's overflow cell before the run starts.
std::vector<CCar*> s_OverflowBefore;
std::vector<CCar*> s_Sedans;
PlayerHands s_Hands;
bool s_bButtonDown = false;
int s_SteadyFrames = 0;
int s_WaitFrames = 0;

// The run's count of sedans left and its end, as the player saw them.
std::vector<std::string> Countdown()
{
    std::vector<std::string> countdown;
    for (const std::string& text : ShownTexts())
        if (text.rfind("Destroy ", 0) == 0 || text.rfind("You ", 0) == 0)
            countdown.push_back(text);
    return countdown;
}

D3DXVECTOR3 PositionOf(const CCar& car)
{
    const NxVec3 at = car.m_PhysicsObject.m_pActor->getGlobalPosition();
    return D3DXVECTOR3(at.x, at.y, at.z);
}

const std::vector<CCar*>& OverflowCars()
{
    return g_pLevel->GetCarGrid().GetOverflowCell().m_Entries;
}

// The sedans the run parked, nearest the start first: the cars its script
// placed as it started, which go to the car grid's overflow cell, where the
// traffic and the town's own parked cars never are.
void FindTheSedans()
{
    s_Sedans.clear();
    for (CCar* car : OverflowCars()) {
        if (std::find(s_OverflowBefore.begin(), s_OverflowBefore.end(), car) == s_OverflowBefore.end())
            s_Sedans.push_back(car);
    }
    std::sort(s_Sedans.begin(), s_Sedans.end(), [](const CCar* a, const CCar* b) {
        return GroundDistance(PositionOf(*a), START) < GroundDistance(PositionOf(*b), START);
    });
    s_Seen.carsPlaced = s_Sedans.size();
    s_Seen.sedansPlaced = static_cast<size_t>(
        std::count_if(s_Sedans.begin(), s_Sedans.end(), [](const CCar* car) { return car->m_Name == "Sedan"; }));
}

// Put in the start circle, facing the launcher, before the run; over once
// the run is on, its sedans found.
bool StartTheRun(int frame)
{
    if (frame == 0) {
        PlacePlayer(START, LAUNCHER);
        ShownTexts().clear();
        s_OverflowBefore = OverflowCars();
    }
    if (!IsMissionRunning(DESTRUCTION))
        return false;
    FindTheSedans();
    return true;
}

// The mouse turns the player toward the launcher and W walks him over it,
// until he carries it.
bool WalkOverTheLauncher(int)
{
    if (!s_Hands.PickUp(LAUNCHER, WEAPON_ROCKET_LAUNCHER, PICK_UP_REACH))
        return false;
    s_Seen.launcherTaken = true;
    s_Seen.rocketsCarried = static_cast<int>(g_PlayerActor->GetCurrentWeapon()->m_fAmmunition);
    return true;
}

const CCar* NextIntactSedan()
{
    for (const CCar* sedan : s_Sedans)
        if (sedan->m_fHull >= 0.0f)
            return sedan;
    return nullptr;
}

// The mouse turns the player and pitches the camera until the aim ray runs
// through the middle of the nearest sedan still whole; held there a moment,
// the left button fires, and the player waits for the blast.
bool AimAndFire(int frame)
{
    if (!IsMissionRunning(DESTRUCTION)) {
        s_Seen.lifeAtEnd = g_PlayerActor->m_fCurrentLife;
        s_Seen.grenade =
            std::find(g_UnlockedExtras.begin(), g_UnlockedExtras.end(), "Grenade") != g_UnlockedExtras.end();
        s_Seen.sedansBurnt = static_cast<size_t>(
            std::count_if(s_Sedans.begin(), s_Sedans.end(), [](const CCar* sedan) { return sedan->m_fHull < 0.0f; }));
        return true;
    }
    if (s_bButtonDown) {
        PushButton(SDL_BUTTON_LEFT, false);
        s_bButtonDown = false;
        return false;
    }
    if (s_WaitFrames > 0) {
        --s_WaitFrames;
        return false;
    }
    const CCar* target = NextIntactSedan();
    AimOffset offset;
    if (target == nullptr || !ReadAimOffset(PositionOf(*target), offset))
        return false;
    // The camera swings after the player a few frames late: a hand moves
    // the mouse, then looks again once the view has settled.
    if (frame % SETTLE_FRAMES == 0) {
        const int x = MouseCounts(offset.turn * HAND_GAIN, MOST_AIM_COUNTS);
        const int y = -MouseCounts(offset.pitch * HAND_GAIN, MOST_AIM_COUNTS);
        if (x != 0 || y != 0)
            PushMotion(x, y);
    }
    const bool onIt = std::fabs(offset.turn) < FIRE_ANGLE && std::fabs(offset.pitch) < FIRE_ANGLE;
    s_SteadyFrames = onIt ? s_SteadyFrames + 1 : 0;
    if (s_SteadyFrames < STEADY_FRAMES)
        return false;
    PushButton(SDL_BUTTON_LEFT, true);
    s_bButtonDown = true;
    ++s_Seen.rocketsFired;
    s_SteadyFrames = 0;
    s_WaitFrames = BLAST_FRAMES;
    return false;
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<PlayStage> stages = {
        {2 * FRAMES_PER_SECOND, StartTheRun},
        {10 * FRAMES_PER_SECOND, WalkOverTheLauncher},
        {45 * FRAMES_PER_SECOND, AimAndFire},
    };
    return stages;
}

TEST(GameDestructionRunTest, ThePlayerTakesTheLauncherAndFiresAtEachSedanUntilTheRunIsWon)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    ShownTexts().clear();
    s_OverflowBefore.clear();
    s_Sedans.clear();
    s_Hands = PlayerHands();
    s_bButtonDown = false;
    s_SteadyFrames = 0;
    s_WaitFrames = 0;
    g_StepTrace = GatherShownTexts;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(Stages(), FRAME_MS, LAST_FRAME, s_Seen.lastStage)));
    g_StepTrace = nullptr;

    EXPECT_EQ(static_cast<int>(Stages().size()), s_Seen.lastStage) << "every stage ran to its end";
    EXPECT_TRUE(s_Seen.launcherTaken);
    EXPECT_EQ(RUN_SEDANS, s_Seen.carsPlaced);
    EXPECT_EQ(RUN_SEDANS, s_Seen.sedansPlaced);
    EXPECT_EQ(RUN_SEDANS, s_Seen.sedansBurnt) << "each shot at the run's own";
    EXPECT_EQ((std::vector<std::string>{"Destroy 3 Sedans", "Destroy 2 Sedans", "Destroy 1 Sedans", "You Win!!"}),
              Countdown());
    EXPECT_GT(s_Seen.rocketsFired, 0);
    EXPECT_LE(s_Seen.rocketsFired, s_Seen.rocketsCarried) << "won with the rockets the launcher gives";
    EXPECT_TRUE(s_Seen.grenade);
    EXPECT_GT(s_Seen.lifeAtEnd, 0.0f) << "out of his own blasts' reach";
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace
