// The ways a town is read anew in play, in the whole game on the shipped
// content and a steady 16 ms frame. The console's SET RESTART typed over
// Game Over, with a phone call going: the town is read again, Game Over goes
// as its Retry takes it away, the call ends with the old town, and W walks
// the player again. Game Over's Retry, clicked with a call going, ends the
// call too. SET RESTART typed over the pause menu closes it as Retry would,
// and W walks the player again.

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
#include "support/MenuSpots.h"
#include "support/PlayerHands.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

using GameProbe::PlayerPosition;

const uint32_t FRAME_MS = 16;
const int LAST_FRAME = 6000;
const int SETTLE_FRAMES = 10;
const int WALK_FRAMES = 60;
const char* const GAME_OVER = "Game Over Screen";
const char* const PAUSED = "Main In Game Screen";

// The game as one way of reading the town anew left it.
struct Afterwards {
    std::string screen = "(none)";
    bool call = true;
    int phone = -1;
    float walked = 0.0f;
};

struct Seen {
    int lastStage = 0;
    bool calling = false;
    bool gameOver = false;
    Afterwards restartedOverGameOver;
    bool callingAgain = false;
    bool gameOverAgain = false;
    Afterwards retried;
    bool paused = false;
    Afterwards restartedOverPause;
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

void LookAfterwards(Afterwards& seen)
{
    seen.screen = CurrentScreen();
    seen.call = !g_CellPhone.IsIdle();
    seen.phone = g_CellPhone.GetDisplayState();
}

std::vector<SDL_Scancode> RestartKeys()
{
    std::vector<SDL_Scancode> keys = {SDL_SCANCODE_GRAVE};
    const std::vector<SDL_Scancode> line = LineKeys("set restart");
    keys.insert(keys.end(), line.begin(), line.end());
    keys.push_back(SDL_SCANCODE_GRAVE);
    return keys;
}

// H takes the phone out and the depot's number is called.
std::vector<PlayStage> CallTheDepot(bool& calling)
{
    static const std::vector<SDL_Scancode> number = LineKeys("5550100");
    return {
        {100, [](int frame) { return Press(SDL_SCANCODE_H, frame); }},
        {200,
         [&calling](int frame) {
             calling = !g_CellPhone.IsIdle();
             return TypeKeys(number, frame) && calling;
         }},
    };
}

// Killed on the spot: the way to Game Over is not what this test is about.
PlayStage Die(bool& gameOver)
{
    return {400, [&gameOver](int frame) {
                if (frame == 0)
                    g_Console.RunLine("SET SETHEALTH 0");
                gameOver = CurrentScreen() == GAME_OVER;
                return gameOver && frame > 60;
            }};
}

PlayStage TypeRestart()
{
    static const std::vector<SDL_Scancode> restart = RestartKeys();
    return {300, [](int frame) { return TypeKeys(restart, frame) && !g_Console.IsOpen(); }};
}

// The game settles, then W is held: what it shows, and how far he walked.
std::vector<PlayStage> WalkOn(Afterwards& seen)
{
    return {
        {100,
         [](int frame) {
             s_Start = PlayerPosition();
             return frame >= SETTLE_FRAMES;
         }},
        {200,
         [&seen](int frame) {
             if (!HoldKeyFor(SDL_SCANCODE_W, frame, WALK_FRAMES))
                 return false;
             const D3DXVECTOR3 moved = PlayerPosition() - s_Start;
             seen.walked = D3DXVec3Length(&moved);
             LookAfterwards(seen);
             return true;
         }},
    };
}

void Append(std::vector<PlayStage>& stages, const std::vector<PlayStage>& more)
{
    stages.insert(stages.end(), more.begin(), more.end());
}

const std::vector<PlayStage>& Stages()
{
    static const std::vector<PlayStage> stages = [] {
        std::vector<PlayStage> all = CallTheDepot(s_Seen.calling);
        // Where the reviewer was.
        all.push_back({1, [](int) {
                           g_Console.RunLine("SET SETPOS -45 0.5 10");
                           return true;
                       }});
        all.push_back(Die(s_Seen.gameOver));
        all.push_back(TypeRestart());
        Append(all, WalkOn(s_Seen.restartedOverGameOver));

        Append(all, CallTheDepot(s_Seen.callingAgain));
        all.push_back(Die(s_Seen.gameOverAgain));
        all.push_back({FRAMES_PER_CLICK + SETTLE_FRAMES, [](int frame) {
                           if (!ClickAt(PausedMenuSpots::RETRY, frame) || frame < FRAMES_PER_CLICK + SETTLE_FRAMES - 1)
                               return false;
                           LookAfterwards(s_Seen.retried);
                           return true;
                       }});

        all.push_back({100, [](int frame) {
                           s_Seen.paused = CurrentScreen() == PAUSED;
                           return Press(SDL_SCANCODE_ESCAPE, frame) && s_Seen.paused;
                       }});
        all.push_back(TypeRestart());
        Append(all, WalkOn(s_Seen.restartedOverPause));
        return all;
    }();
    return stages;
}

TEST(GameRestartTest, RestartAndRetryEndTheCallAndGiveThePlayBackFromAnyScreenOverIt)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(Stages(), FRAME_MS, LAST_FRAME, s_Seen.lastStage)));
    ASSERT_EQ(static_cast<int>(Stages().size()), s_Seen.lastStage) << "every stage ran to its end";
    EXPECT_TRUE(s_Seen.calling);
    EXPECT_TRUE(s_Seen.gameOver);
    EXPECT_EQ("", s_Seen.restartedOverGameOver.screen) << "Game Over went with the restart";
    EXPECT_FALSE(s_Seen.restartedOverGameOver.call) << "the call ended with the old town";
    EXPECT_EQ(CCellPhone::DISPLAY_HIDDEN, s_Seen.restartedOverGameOver.phone);
    EXPECT_GT(s_Seen.restartedOverGameOver.walked, 2.0f) << "W walks the player";

    EXPECT_TRUE(s_Seen.callingAgain);
    EXPECT_TRUE(s_Seen.gameOverAgain);
    EXPECT_EQ("", s_Seen.retried.screen) << "Retry went back to play";
    EXPECT_FALSE(s_Seen.retried.call) << "Retry ended the call with the old town";
    EXPECT_EQ(CCellPhone::DISPLAY_HIDDEN, s_Seen.retried.phone);

    EXPECT_TRUE(s_Seen.paused);
    EXPECT_EQ("", s_Seen.restartedOverPause.screen) << "the pause menu went with the restart";
    EXPECT_GT(s_Seen.restartedOverPause.walked, 2.0f) << "W walks the player";
}

} // namespace
