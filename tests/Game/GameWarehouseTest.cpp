// The warehouse's retry, as a player makes it, on a copy of the shipped
// folder, the town's pool quiet: the mission waits at the gap in the north
// wall of the walled block, the player walks in from the north with W and
// the mouse, over the pistol the town leaves on the way, and into its
// circle. Esc and Retry read the town again, which takes every weapon he
// carries; the pistol lies on the way in again, and a few steps arm him.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/Utility.h"
#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "Level/Level.h"
#include "support/GameFolderCopy.h"
#include "support/MenuSpots.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"
#include "support/Steering.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
const int LAST_FRAME = 150 * FRAMES_PER_SECOND;
const char* const WAREHOUSE = "4";
enum { ROW_FORWARD = 2, ROW_POSITION = 3 };

// The start circle at the gap, and where the walk to it begins, north of
// the pistol lying on the way.
const D3DXVECTOR3 WAREHOUSE_START(336.0f, 0.5f, 180.0f);
const D3DXVECTOR3 NORTH_OF_THE_START(336.0f, 0.5f, 196.0f);

// Radians a mouse count turns the player and pitches his camera, and the
// most counts a hand moves it in a frame.
const float RADIANS_PER_COUNT = 0.002f;
const int MOST_COUNTS = 10;
// Within this of facing the way, the player walks.
const float WALK_ANGLE = 0.5f;
// After a retry, a pistol lies within this of the start: a few steps.
const float MOST_STEPS_TO_THE_PISTOL = 10.0f;

struct Seen {
    bool pistolCarried = false;
    bool started = false;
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

D3DXVECTOR3 PlayerAt()
{
    return GetMatrixRow(g_PlayerActor->m_Model.m_matObject, ROW_POSITION);
}

int Counts(float radians)
{
    return std::clamp(static_cast<int>(radians / RADIANS_PER_COUNT), -MOST_COUNTS, MOST_COUNTS);
}

// A key held down while `down` says so, pressed and let go only
// on a change.
struct Held {
    void Key(SDL_Scancode key, bool down)
    {
        if (down != m_bDown)
            PushKey(key, down);
        m_bDown = down;
    }
    bool m_bDown = false;
};

Held s_Forward;

void LetGo()
{
    s_Forward.Key(SDL_SCANCODE_W, false);
}

// The mouse turns the player toward `goal`, and W walks while he faces it
// and is further than `stopAt` from it. True once he is there.
bool WalkTowards(const D3DXVECTOR3& goal, float stopAt)
{
    const D3DXVECTOR3 at = PlayerAt();
    if (GroundDistance(goal, at) <= stopAt) {
        s_Forward.Key(SDL_SCANCODE_W, false);
        return true;
    }
    const float turn = TurnTo(GetMatrixRow(g_PlayerActor->m_Model.m_matObject, ROW_FORWARD), goal - at);
    if (Counts(turn) != 0)
        PushMotion(Counts(turn), 0);
    s_Forward.Key(SDL_SCANCODE_W, std::fabs(turn) < WALK_ANGLE);
    return false;
}

bool IsCarryingAPistol()
{
    const CWeapon* weapon = g_PlayerActor->GetCurrentWeapon();
    return weapon != nullptr && weapon->m_iWeaponID == WEAPON_PISTOL;
}

// The travel to the waiting mission and the walk over the pistol into its
// circle.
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
             WalkTowards(WAREHOUSE_START, 0.0f);
             s_Seen.pistolCarried = IsCarryingAPistol();
             if (!IsRunning(WAREHOUSE))
                 return false;
             s_Seen.started = true;
             LetGo();
             return true;
         }},
    };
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
        LetGo();
        s_Seen.rearmed = IsCarryingAPistol();
        return true;
    }
    WalkTowards(LyingAt(*pistol), 0.0f);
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
    s_Forward = Held();
    int stagesEnded = 0;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(stages, FRAME_MS, LAST_FRAME, stagesEnded)));
    return stagesEnded;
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
