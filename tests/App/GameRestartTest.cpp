// The console's SET RESTART typed over Game Over, with a phone call going,
// in the whole game on the shipped content and a steady 16 ms frame: the
// town is read again, Game Over goes as its Retry takes it away, the call
// ends with the old town, and W walks the player again.

#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Actors/GameActor.h"
#include "Console/Console.h"
#include "Game/CellPhone.h"
#include "Menu/MenuManager.h"
#include "Menu/MenuScreens.h"
#include "support/GameFolderCopy.h"
#include "support/GameProbe.h"
#include "support/PlayerHands.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

using GameProbe::PlayerPosition;

const uint32_t FRAME_MS = 16;
const int LAST_FRAME = 3000;
const int SETTLE_FRAMES = 10;
const int WALK_FRAMES = 60;
const char* const GAME_OVER = "Game Over Screen";

struct Seen {
    int lastStage = 0;
    bool calling = false;
    bool gameOver = false;
    std::string screenAfter = "(none)";
    bool callAfter = true;
    int phoneAfter = -1;
    float walked = 0.0f;
};

Seen s_Seen;
D3DXVECTOR3 s_Start;

bool Press(SDL_Scancode key, int frame)
{
    return PressKey(key, frame, SETTLE_FRAMES);
}

std::string CurrentScreen()
{
    const CSingleScreen* screen = g_MenuManager.GetCurrentScreen();
    return screen != nullptr ? screen->m_Name : "";
}

std::vector<SDL_Scancode> RestartKeys()
{
    std::vector<SDL_Scancode> keys = {SDL_SCANCODE_GRAVE};
    const std::vector<SDL_Scancode> line = LineKeys("set restart");
    keys.insert(keys.end(), line.begin(), line.end());
    keys.push_back(SDL_SCANCODE_GRAVE);
    return keys;
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<SDL_Scancode> number = LineKeys("5550100");
    static const std::vector<SDL_Scancode> restart = RestartKeys();
    static const std::vector<PlayStage> stages = {
        {100, [](int frame) { return Press(SDL_SCANCODE_H, frame); }},
        {200,
         [](int frame) {
             s_Seen.calling = !g_CellPhone.IsIdle();
             return TypeKeys(number, frame) && s_Seen.calling;
         }},
        // Killed where the reviewer was: the way to Game Over is not what
        // this test is about.
        {400,
         [](int frame) {
             if (frame == 0) {
                 g_Console.RunLine("SET SETPOS -45 0.5 10");
                 g_Console.RunLine("SET SETHEALTH 0");
             }
             s_Seen.gameOver = CurrentScreen() == GAME_OVER;
             return s_Seen.gameOver && frame > 60;
         }},
        {300, [](int frame) { return TypeKeys(restart, frame) && !g_Console.IsOpen(); }},
        {100,
         [](int frame) {
             s_Start = PlayerPosition();
             return frame >= SETTLE_FRAMES;
         }},
        {200,
         [](int frame) {
             if (!HoldKeyFor(SDL_SCANCODE_W, frame, WALK_FRAMES))
                 return false;
             const D3DXVECTOR3 moved = PlayerPosition() - s_Start;
             s_Seen.walked = D3DXVec3Length(&moved);
             s_Seen.screenAfter = CurrentScreen();
             s_Seen.callAfter = !g_CellPhone.IsIdle();
             s_Seen.phoneAfter = g_CellPhone.GetDisplayState();
             return true;
         }},
    };
    return stages;
}

TEST(GameRestartTest, SetRestartOverGameOverWithACallGoingGivesThePlayBack)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(Stages(), FRAME_MS, LAST_FRAME, s_Seen.lastStage)));
    ASSERT_EQ(static_cast<int>(Stages().size()), s_Seen.lastStage) << "every stage ran to its end";
    EXPECT_TRUE(s_Seen.calling);
    EXPECT_TRUE(s_Seen.gameOver);
    EXPECT_EQ("", s_Seen.screenAfter) << "Game Over went with the restart";
    EXPECT_FALSE(s_Seen.callAfter) << "the call ended with the old town";
    EXPECT_EQ(CCellPhone::DISPLAY_HIDDEN, s_Seen.phoneAfter);
    EXPECT_GT(s_Seen.walked, 2.0f) << "W walks the player";
}

} // namespace
