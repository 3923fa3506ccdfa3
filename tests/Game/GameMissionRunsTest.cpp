// Missions played to their wins as a player plays them, in the whole game on
// a copy of the shipped folder, on a steady 16 ms frame, the town's
// population quiet. A mission is opened as the win before it opens it, and
// the player is put in its start circle (or, for the chase, at it) before it
// starts; from then on the test only holds keys, moves the mouse and clicks:
// weapon training's three crates shot with the pistol it places, the bomb
// run's C4 picked up, thrown at the target and set off before the getaway
// is run, and the chase driven through its checkpoints in the sedan parked
// along the town's loop.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "AI/AIController.h"
#include "AI/AIControllerSet.h"
#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/StepTrace.h"
#include "Display/TextMaster.h"
#include "Game/CheckPointMission.h"
#include "Game/Extras.h"
#include "Game/MissionManager.h"
#include "Level/Level.h"
#include "Level/LevelObject.h"
#include "support/GameFolderCopy.h"
#include "support/PlayerHands.h"
#include "support/ScriptedGame.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 16;
const int FRAMES_PER_SECOND = 1000 / FRAME_MS;
// A button is held this many frames, then up as long.
const int PRESS_FRAMES = 6;
const char* const WIN_TEXT = "You Win!!";

struct Seen {
    int lastStage = 0;
    // Each text as it first appeared, in order.
    std::vector<std::string> texts;
    bool started = false;
    bool armed = false;
    int shots = 0;
    int targetsLeft = -1;
    bool won = false;
    std::vector<std::string> listedAfterWin;
    bool extraGranted = false;
    int chaserStateAtTarget = -1;
    std::vector<int> chaserStatesAfterWin;
    bool targetBurning = false;
    bool carTaken = false;
    int checkPointsPassed = -1;
};

Seen s_Seen;
PlayerHands s_Hands;
// The mission as it runs; null before it starts.
CMission* s_pMission = nullptr;

CMission* Current()
{
    return g_MissionManager.GetCurrentMission();
}

bool IsRunning(const char* name)
{
    return Current() != nullptr && Current()->GetName() == name;
}

// The mission texts are queued in the update; read them as the menus draw,
// once the level has drawn.
void ReadTexts(const char* step)
{
    if (std::strcmp(step, "CMenuManager::Draw") != 0)
        return;
    for (uint32_t i = 0; i < g_TextMaster.GetQueueCount(); ++i) {
        const CQueuedText& queued = g_TextMaster.GetQueue()[i];
        if (queued.m_pPrepared == nullptr)
            continue;
        const std::string& text = queued.m_pPrepared->m_Text;
        if (std::find(s_Seen.texts.begin(), s_Seen.texts.end(), text) == s_Seen.texts.end())
            s_Seen.texts.push_back(text);
    }
}

bool Shown(const std::string& text)
{
    return std::find(s_Seen.texts.begin(), s_Seen.texts.end(), text) != s_Seen.texts.end();
}

// Opened as the win before it opens it, with the player put in (or at) its
// start circle, facing `facing`; over once it runs.
PlayStage Open(const char* name, bool create, const D3DXVECTOR3& start, const D3DXVECTOR3& facing)
{
    return {5 * FRAMES_PER_SECOND, [=](int frame) {
                if (frame == 0) {
                    QuietThePool();
                    if (create)
                        g_MissionManager.CreateMission(name);
                    PlacePlayer(start, facing);
                }
                if (!IsRunning(name))
                    return false;
                s_pMission = Current();
                s_Seen.started = true;
                return true;
            }};
}

// Over once the mission has left, won: what it leaves is read.
bool WonAndGone(const char* name, const char* extra)
{
    if (IsRunning(name))
        return false;
    s_Hands.LetGo();
    s_Seen.won = Shown(WIN_TEXT);
    for (size_t i = 0; i < g_MissionManager.GetMissionCount(); ++i)
        s_Seen.listedAfterWin.push_back(g_MissionManager.GetMission(i)->GetName());
    s_Seen.extraGranted =
        std::find(g_UnlockedExtras.begin(), g_UnlockedExtras.end(), extra) != g_UnlockedExtras.end();
    return true;
}

void Play(const std::vector<PlayStage>& stages, int lastFrame)
{
    s_Seen = Seen();
    s_Hands = PlayerHands();
    s_pMission = nullptr;
    g_StepTrace = ReadTexts;
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(stages, FRAME_MS, lastFrame, s_Seen.lastStage)));
    g_StepTrace = nullptr;
    EXPECT_EQ(static_cast<int>(stages.size()), s_Seen.lastStage) << "every stage ran to its end";
}

// ---- Weapon training ----

const D3DXVECTOR3 TRAINING_START(-70.0f, 0.5f, -90.0f);
// The crates stand south of the start.
const D3DXVECTOR3 SOUTH(0.0f, 0.0f, -1.0f);
// Where the pistol lies, and how near the player walks to it.
const D3DXVECTOR3 TRAINING_PISTOL(-68.0f, 0.5f, -90.0f);
const float PICK_UP_REACH = 0.5f;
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
    if (!IsRunning("1"))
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
        {5 * FRAMES_PER_SECOND,
         [](int) {
             s_Hands.WalkTowards(TRAINING_PISTOL, PICK_UP_REACH);
             const CWeapon* weapon = g_PlayerActor->GetCurrentWeapon();
             s_Seen.armed = weapon != nullptr && weapon->m_iWeaponID == WEAPON_PISTOL;
             if (s_Seen.armed)
                 s_Hands.LetGo();
             return s_Seen.armed;
         }},
        {30 * FRAMES_PER_SECOND, ShootTheCrates},
        {8 * FRAMES_PER_SECOND, [](int) { return WonAndGone("1", "RocketLauncher"); }},
    };
    Play(stages, 50 * FRAMES_PER_SECOND);

    EXPECT_TRUE(s_Seen.started);
    EXPECT_TRUE(s_Seen.armed);
    EXPECT_GT(s_Seen.shots, 0);
    EXPECT_TRUE(Shown("Shoot the three crates"));
    EXPECT_TRUE(Shown("2 crates left"));
    EXPECT_TRUE(Shown("1 crates left"));
    EXPECT_TRUE(s_Seen.won);
    EXPECT_TRUE(s_Seen.extraGranted);
    EXPECT_EQ(s_Seen.listedAfterWin.end(),
              std::find(s_Seen.listedAfterWin.begin(), s_Seen.listedAfterWin.end(), "1"));
    const std::string log = dir.Read("log.txt");
    EXPECT_EQ(std::string::npos, log.find("Error in")) << log;
}

} // namespace
