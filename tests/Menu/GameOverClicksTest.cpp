// Game Over in the whole game, clicked as a hand clicks (the button held a
// tenth of a second): Retry is taken at the first click with the console
// opened over the screen.

#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Actors/GameActor.h"
#include "Console/Console.h"
#include "Input/InGameMouse.h"
#include "Input/InputManager.h"
#include "Menu/MenuManager.h"
#include "Menu/MenuScreens.h"
#include "support/GameFolderCopy.h"
#include "support/MenuSpots.h"
#include "support/ScriptedGame.h"
#include "support/SdlEvents.h"
#include "support/StagedPlay.h"

namespace {

const uint32_t FRAME_MS = 20;
const int LAST_FRAME = 1200;
// A hand holds the button a tenth of a second.
const int HELD_FRAMES = 5;
const char* const GAME_OVER = "Game Over Screen";

struct Seen {
    int lastStage = 0;
    bool gameOver = false;
    bool consoleOpen = false;
    std::string afterClick;
    int contextAfter = -1;
};
Seen s_Seen;

std::string ScreenName()
{
    const CSingleScreen* screen = g_MenuManager.GetCurrentScreen();
    return screen != nullptr ? screen->m_Name : std::string("(game)");
}

PlayStage Die()
{
    return {100, [](int frame) {
                if (frame == 0)
                    g_PlayerActor->m_fCurrentLife = 0.0f;
                s_Seen.gameOver = ScreenName() == GAME_OVER;
                return s_Seen.gameOver;
            }};
}

PlayStage OpenConsole()
{
    return {FRAMES_PER_KEY + 1, [](int frame) {
                const bool typed = TypeKeys({SDL_SCANCODE_GRAVE}, frame);
                s_Seen.consoleOpen = g_Console.IsOpen();
                return typed;
            }};
}

// The cursor put over Retry, the button pressed there and let go a tenth
// of a second later; what the game shows once the click has had its frames.
PlayStage ClickRetry()
{
    return {HELD_FRAMES + 6, [](int frame) {
                const float spot[2] = {PausedMenuSpots::RETRY.x, PausedMenuSpots::RETRY.y};
                g_InGameMouse.SetPosition(spot);
                if (frame == 1)
                    PushButton(SDL_BUTTON_LEFT, true);
                if (frame == 1 + HELD_FRAMES)
                    PushButton(SDL_BUTTON_LEFT, false);
                if (frame < HELD_FRAMES + 5)
                    return false;
                s_Seen.afterClick = ScreenName();
                s_Seen.contextAfter = g_InputManager.GetCurrentContext();
                return true;
            }};
}

// Back in play the still open console holds the input again: typing does
// not walk the player.
TEST(GameOverClicksTest, RetryTakesTheFirstClickWithTheConsoleOpenOverTheScreen)
{
    GameFolderCopy dir;
    s_Seen = Seen();
    static const std::vector<PlayStage> stages = {Die(), OpenConsole(), ClickRetry()};
    EXPECT_EQ(0, RunGameInPlay(StagedPlay(stages, FRAME_MS, LAST_FRAME, s_Seen.lastStage)));
    EXPECT_EQ(static_cast<int>(stages.size()), s_Seen.lastStage);
    EXPECT_TRUE(s_Seen.gameOver);
    EXPECT_TRUE(s_Seen.consoleOpen);
    EXPECT_EQ("(game)", s_Seen.afterClick);
    EXPECT_EQ(CInputManager::CONTEXT_HELD, s_Seen.contextAfter);
}

} // namespace
