// The shipped phone drawn on the real device and read back: the open phone
// at its corner with the dialled number in green on its screen, a call's
// chosen answer in a colour of its own, and nothing of a hidden phone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/AssetManager.h"
#include "Display/DisplayFixture.h"
#include "Display/RenderStates.h"
#include "Display/TextMaster.h"
#include "Display/Texture.h"
#include "Game/CellPhone.h"
#include "Game/GlShippedPicturesFixture.h"
#include "Input/InputManager.h"
#include "Level/Level.h"
#include "support/ScriptedController.h"
#include "support/SteadyFrames.h"
#include "support/TempDir.h"

namespace {

const D3DCOLOR BLACK = 0xFF000000;
const D3DCOLOR TEXT_GREEN = 0xFF008000;
const D3DCOLOR CHOSEN_RED = 0xFFC00000;
const D3DCOLOR SCREEN = 0xFFB0CCA8; // the picture's screen
const D3DCOLOR BODY = 0xFF343842;   // and its body
const int TOLERANCE = 24;

// The shipped look on a 640 x 480 screen: the open phone's corner, and its
// 80 x 64 screen 8 pixels in, where the text starts.
const int PHONE_X = 536;
const int PHONE_Y = 304;
const int SCREEN_X = PHONE_X + 8;
const int SCREEN_Y = PHONE_Y + 8;
const int SCREEN_WIDTH = 80;
const int SCREEN_HEIGHT = 64;
const int PAST_THE_SCREEN = SCREEN_X + SCREEN_WIDTH;
// A line of Verdana 13, and how far two lines of text lie apart.
const int LINE_HEIGHT = 16;
const int TWO_LINE_STEPS = 37;

class GlCellPhoneTest : public GlShippedPicturesFixture {
protected:
    void SetUp() override
    {
        GlShippedPicturesFixture::SetUp();
        if (HasFatalFailure())
            return;
        g_TextMaster.Enable();
        g_InputManager.Reset();
        ScopedWorkingDir inGame(KELM_GAME_DIR);
        auto* ring = new SFX3D();
        ring->m_Name = "PhoneRing";
        g_AssetManager.AddAsset(ring);
        ASSERT_TRUE(m_Phone.Load("Scripts\\CellPhone.txt"));
        m_Phone.m_pController = &m_Controller;
    }

    void TearDown() override
    {
        m_Phone.Shutdown();
        g_pLevel = nullptr;
        g_InputManager.Reset();
        GlShippedPicturesFixture::TearDown();
    }

    std::vector<uint32_t> Draw()
    {
        UINT width = 0;
        UINT height = 0;
        std::vector<uint32_t> pixels = DrawScene(BLACK, width, height, [this] {
            CStateBlocks::ApplyObject2D();
            m_Phone.Draw();
            g_TextMaster.DrawAll();
        });
        EXPECT_EQ(640u * 480u, pixels.size());
        pixels.resize(640u * 480u);
        return pixels;
    }

    static int CountNear(const std::vector<uint32_t>& pixels, int left, int top, int width, int height, D3DCOLOR colour)
    {
        int count = 0;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x)
                count += ColourNear(pixels[static_cast<size_t>(y) * 640 + x], colour, TOLERANCE) ? 1 : 0;
        }
        return count;
    }

    // One update with `action` let go, then the keys are idle again.
    void Press(const char* action)
    {
        m_Controller.Release(g_InputManager.FindAction(action, CInputManager::BUTTON_ACTION));
        m_Phone.Update();
        m_Controller.ClearActions();
    }

    ScriptedController m_Controller;
    CCellPhone m_Phone;
};

TEST_F(GlCellPhoneTest, TheOpenPhoneShowsTheNumberInGreenOnItsScreen)
{
    m_Controller.Release(g_InputManager.FindAction("Hide_Cell", CInputManager::BUTTON_ACTION));
    m_Phone.Update();
    m_Controller.ClearActions();
    for (const char* digit : {"5", "5", "5"})
        g_InputManager.TranslateTypedKey(digit);
    m_Phone.Update();
    ASSERT_EQ("555", m_Phone.GetText());

    const std::vector<uint32_t> pixels = Draw();
    EXPECT_GT(CountNear(pixels, SCREEN_X, SCREEN_Y, SCREEN_WIDTH, LINE_HEIGHT, TEXT_GREEN), 10) << "the number";
    EXPECT_EQ(0, CountNear(pixels, SCREEN_X, SCREEN_Y + 2 * LINE_HEIGHT, SCREEN_WIDTH, LINE_HEIGHT, TEXT_GREEN))
        << "one line only";
    EXPECT_GT(CountNear(pixels, SCREEN_X, SCREEN_Y + LINE_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT - LINE_HEIGHT, SCREEN),
              SCREEN_WIDTH * LINE_HEIGHT);
    EXPECT_GT(CountNear(pixels, PHONE_X, PHONE_Y, 4, 4, BODY), 8) << "the body at the corner";
    EXPECT_EQ(0, CountNear(pixels, PHONE_X - 4, PHONE_Y, 4, 160, BODY)) << "nothing left of it";
}

// A number wider than the screen shows its last digits, the ones just
// typed, and nothing of it runs past the screen's right edge: while it is
// dialled, and once it is called and rings.
TEST_F(GlCellPhoneTest, ALongNumberKeepsToTheScreenShowingItsEnd)
{
    CLevel level;
    g_pLevel = &level;
    m_Dir.Write("GlPhoneRing.txt", "[StringTable]\n0 Hello\n[Conversations]\ntime 0:00 - 24:00\n"
                                   "state STATE_DEFAULT initial_branch A\nbranch A output 0\n");
    m_Dir.Write("PhoneNumbers.txt", "5550100 GlPhoneRing.txt\n");
    ASSERT_TRUE(level.GetPhoneDirectory().Load("PhoneNumbers.txt"));
    Press("Hide_Cell");
    for (const char* digit : {"5", "5", "5", "0", "1", "0", "0"})
        g_InputManager.TranslateTypedKey(digit);
    m_Phone.Update();
    ASSERT_EQ("5550100", m_Phone.GetText());

    const auto expectTheEndOnTheScreen = [this] {
        const std::vector<uint32_t> pixels = Draw();
        const int half = SCREEN_WIDTH / 2;
        EXPECT_GT(CountNear(pixels, SCREEN_X + half, SCREEN_Y, half, LINE_HEIGHT, TEXT_GREEN), 5)
            << "the last digits, at the screen's right";
        EXPECT_EQ(0, CountNear(pixels, PAST_THE_SCREEN, SCREEN_Y, 640 - PAST_THE_SCREEN, LINE_HEIGHT, TEXT_GREEN))
            << "nothing past the screen";
    };
    {
        SCOPED_TRACE("dialled");
        expectTheEndOnTheScreen();
    }
    Press("Cell_Enter");
    ASSERT_EQ(&CCellPhone::Connecting, m_Phone.GetCallStep());
    ASSERT_EQ("5550100", m_Phone.GetText());
    SCOPED_TRACE("called, ringing");
    expectTheEndOnTheScreen();
}

// The phone's own message, wider than the screen, breaks onto a second line
// there; its text stays as it is.
TEST_F(GlCellPhoneTest, NoServiceKeepsToTheScreenOnTwoLines)
{
    Press("Hide_Cell");
    g_InputManager.TranslateTypedKey("9");
    m_Phone.Update();
    Press("Cell_Enter");
    ASSERT_EQ("No Service...", m_Phone.GetText());

    const std::vector<uint32_t> pixels = Draw();
    for (int line = 0; line < 2; ++line)
        EXPECT_GT(CountNear(pixels, SCREEN_X, SCREEN_Y + line * LINE_HEIGHT, SCREEN_WIDTH, LINE_HEIGHT, TEXT_GREEN), 10)
            << "line " << line;
    EXPECT_EQ(0, CountNear(pixels, PAST_THE_SCREEN, SCREEN_Y, 640 - PAST_THE_SCREEN, SCREEN_HEIGHT, TEXT_GREEN))
        << "nothing past the screen";
}

// As the conversation window shows its answers: the chosen one in a colour
// of its own, the others in the phone's green; Cell_Enter_2 chooses the next.
TEST_F(GlCellPhoneTest, TheChosenAnswerOfACallStandsOutInItsOwnColour)
{
    CLevel level;
    g_pLevel = &level;
    // The first answer takes two lines.
    m_Dir.Write("GlPhoneCall.txt", "[StringTable]\n0 Hello\n1 YES`nSIR\n2 NO\n[Conversations]\ntime 0:00 - 24:00\n"
                                   "state STATE_DEFAULT initial_branch A\n"
                                   "branch A output 0 input 1 goto B input 2 goto B\nbranch B output 0\n");
    m_Dir.Write("PhoneNumbers.txt", "123 GlPhoneCall.txt\n");
    ASSERT_TRUE(level.GetPhoneDirectory().Load("PhoneNumbers.txt"));
    const uint32_t frameMilliseconds = 125;
    SetSteadyFrameTime(frameMilliseconds);
    Press("Hide_Cell");
    for (const char* digit : {"1", "2", "3"})
        g_InputManager.TranslateTypedKey(digit);
    m_Phone.Update();
    Press("Cell_Enter");
    for (int frame = 0; frame < 100 && m_Phone.GetCallStep() == &CCellPhone::Connecting; ++frame)
        m_Phone.Update();
    m_Phone.Update();
    ASSERT_EQ("Hello", m_Phone.GetText());
    Press("Cell_Enter");
    m_Phone.Update();
    ASSERT_EQ(&CCellPhone::ChooseAnswer, m_Phone.GetKeyStep());

    // Each row of the screen: whether the chosen answer stands on it.
    const struct {
        const char* what;
        std::vector<bool> chosenRows;
    } choices[] = {
        {"the first answer, both its lines", {true, true, false}},
        {"the second, on the line after them", {false, false, true}},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.what);
        const std::vector<uint32_t> pixels = Draw();
        for (size_t row = 0; row < choice.chosenRows.size(); ++row) {
            const int top = SCREEN_Y + static_cast<int>(row) * TWO_LINE_STEPS / 2;
            const bool chosen = choice.chosenRows[row];
            EXPECT_GT(CountNear(pixels, SCREEN_X, top, SCREEN_WIDTH, LINE_HEIGHT, chosen ? CHOSEN_RED : TEXT_GREEN), 5)
                << "row " << row;
            EXPECT_EQ(0, CountNear(pixels, SCREEN_X, top, SCREEN_WIDTH, LINE_HEIGHT, chosen ? TEXT_GREEN : CHOSEN_RED))
                << "row " << row;
        }
        Press("Cell_Enter_2");
    }
}

TEST_F(GlCellPhoneTest, AHiddenPhoneDrawsNothing)
{
    const std::vector<uint32_t> pixels = Draw();
    EXPECT_EQ(640 * 480, CountNear(pixels, 0, 0, 640, 480, BLACK));
}

} // namespace
