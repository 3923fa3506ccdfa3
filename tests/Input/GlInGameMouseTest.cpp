// The in-game cursor on a real window, moved by SDL events through the
// DirectInput mouse and the local controller, over a menu button: the
// Windows cursor that takes over past an edge and comes back in one jump
// brings the game's cursor in where it is.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Core/Window.h"
#include "Input/InGameMouse.h"
#include "Input/InputManager.h"
#include "Input/LocalController.h"
#include "Menu/Button.h"
#include "Menu/MenuFixture.h"
#include "Menu/MenuInput.h"
#include "platform/win32/Win32Platform.h"
#include "support/SdlEvents.h"

namespace {

// The button's top-left corner and the spot on it the pointer jumps to,
// fractions of the 640 x 480 window; the button is a tenth of it each way.
const float BUTTON_X = 0.1f;
const float BUTTON_Y = 0.45f;
const float SPOT_X = 0.15f;
const float SPOT_Y = 0.5f;
const int WINDOW_WIDTH = 640;
const int WINDOW_HEIGHT = 480;
// Motion counts far past the right edge.
const int FAR_PAST_THE_EDGE = 4 * WINDOW_WIDTH;
// The input manager evaluates what the previous update polled.
const int FRAMES_TO_SEE_AN_EVENT = 2;

class GlInGameMouseTest : public GlMenuFixture {
protected:
    void SetUp() override
    {
        GlMenuFixture::SetUp();
        ASSERT_TRUE(g_InputManager.Init());
        g_InputManager.PushContext(CInputManager::CONTEXT_MENU);
        g_InGameMouse = CInGameMouse();
        g_InGameMouse.SetDriver(&g_LocalController);
        Load<CButton>("Scripts\\MenuButtons.txt", "Button Box\nTexture Box\nCaption Retry\n");
        m_Button = *Get<CButton>("Box");
        m_Button.Prepare();
        m_Button.MoveTo(BUTTON_X, BUTTON_Y);
    }

    void TearDown() override
    {
        g_InGameMouse = CInGameMouse();
        g_InputManager.Shutdown();
        GlMenuFixture::TearDown();
    }

    // The game's order: the input first, then the cursor.
    static void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            g_InputManager.Update();
            g_InGameMouse.Update();
        }
    }

    // Where the menus see the cursor when the click goes up.
    const float* ClickedAt()
    {
        PushButton(SDL_BUTTON_LEFT, true);
        Frames(FRAMES_TO_SEE_AN_EVENT);
        PushButton(SDL_BUTTON_LEFT, false);
        for (int frame = 0; frame < 2 * FRAMES_TO_SEE_AN_EVENT; ++frame) {
            Frames(1);
            if (m_MenuInput.WasClickReleased())
                return m_MenuInput.GetCursor();
        }
        return nullptr;
    }

    CButton m_Button;
    CGameMenuInput m_MenuInput;
};

TEST_F(GlInGameMouseTest, ACursorBackInOneJumpComesInWhereTheWindowsCursorIsAndClicksThere)
{
    Frames(FRAMES_TO_SEE_AN_EVENT);
    ASSERT_TRUE(g_InGameMouse.IsOnScreen());
    const float spot[2] = {SPOT_X, SPOT_Y};
    ASSERT_TRUE(m_Button.IsMouseOver(spot));

    PushMotion(FAR_PAST_THE_EDGE, 0);
    Frames(FRAMES_TO_SEE_AN_EVENT);
    ASSERT_TRUE(g_InGameMouse.IsWindowsCursorShown()) << "off the screen, the Windows cursor took over";

    SDL_WarpMouseInWindow(Win32Platform::GetSDLWindow(g_hWnd), static_cast<int>(SPOT_X * WINDOW_WIDTH),
                          static_cast<int>(SPOT_Y * WINDOW_HEIGHT));
    Frames(FRAMES_TO_SEE_AN_EVENT);
    EXPECT_NEAR(SPOT_X, g_InGameMouse.GetPosition()[0], 0.01f);
    EXPECT_NEAR(SPOT_Y, g_InGameMouse.GetPosition()[1], 0.01f);
    EXPECT_TRUE(g_InGameMouse.IsVisible());
    EXPECT_FALSE(g_InGameMouse.IsWindowsCursorShown());

    const float* clicked = ClickedAt();
    ASSERT_NE(nullptr, clicked) << "the click was seen";
    EXPECT_TRUE(m_Button.IsMouseOver(clicked));
}

// The Windows cursor that stays where it took over does not pull the game's
// back: only motion counts bring it in, from the edge.
TEST_F(GlInGameMouseTest, AWindowsCursorThatStaysLeavesTheCursorOnTheEdge)
{
    Frames(FRAMES_TO_SEE_AN_EVENT);
    PushMotion(FAR_PAST_THE_EDGE, 0);
    Frames(2 * FRAMES_TO_SEE_AN_EVENT);
    EXPECT_FLOAT_EQ(1.0f, g_InGameMouse.GetPosition()[0]);
    EXPECT_TRUE(g_InGameMouse.IsWindowsCursorShown());

    PushMotion(-WINDOW_WIDTH / 10, 0);
    Frames(FRAMES_TO_SEE_AN_EVENT);
    EXPECT_FLOAT_EQ(0.9f, g_InGameMouse.GetPosition()[0]);
    EXPECT_FALSE(g_InGameMouse.IsWindowsCursorShown());
}

} // namespace
