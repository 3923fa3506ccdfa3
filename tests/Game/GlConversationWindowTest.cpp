// The conversation windows of the shipped look drawn on the real device over
// white and read back: both panels in their colour at their places, the
// more-text mark while lines remain and gone once the last page shows.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Actors/GameActor.h"
#include "Core/AssetManager.h"
#include "Display/DisplayFixture.h"
#include "Display/Font2D.h"
#include "Display/RenderStates.h"
#include "Display/TextMaster.h"
#include "Display/Texture.h"
#include "Game/Conversation.h"
#include "Game/GlShippedPicturesFixture.h"
#include "Game/HUD.h"
#include "Menu/MenuManager.h"
#include "Menu/MenuScreens.h"
#include "support/TempDir.h"

namespace {

const D3DCOLOR WHITE = 0xFFFFFFFF;
// The panels' alpha 200 of black over white.
const D3DCOLOR PANEL_GREY = 0xFF373737;
const int TOLERANCE = 24;

class GlConversationWindowTest : public GlShippedPicturesFixture {
protected:
    void SetUp() override
    {
        GlShippedPicturesFixture::SetUp();
        if (HasFatalFailure())
            return;
        ScopedWorkingDir inGame(KELM_GAME_DIR);
        m_HUD.Load(&m_Player);
        m_HUD.m_bVisible = 1;
        m_HUD.m_bShowStatus = 0;
        m_HUD.m_bShowTime = 0;
        const CFont2D* font = g_TextMaster.GetFont(g_FontVerdana13);
        m_W = font->GetTextWidth("A");
        m_H = font->GetTextHeight("A");
    }

    void TearDown() override
    {
        GlShippedPicturesFixture::TearDown();
    }

    std::vector<uint32_t> Draw()
    {
        return DrawScene(WHITE, m_Width, m_Height, [this] {
            CStateBlocks::ApplyObject2D();
            m_HUD.Draw();
        });
    }

    // One branch, "Ask": four lines, which page, and one answer, "Yes"; shown
    // in the window.
    void ShowTheTalk()
    {
        ConversationBranch& ask = m_Talk.AddBranch("Ask");
        ask.m_Outputs = {0};
        ask.m_Inputs = {1};
        ask.m_Targets = {"Ask"};
        m_Talk.DeclareState("STATE_DEFAULT", "Ask");
        m_Talk.SetState("STATE_DEFAULT");
        m_HUD.m_ConversationWindow.SetConversation(&m_Talk, false);
    }

    // A point of the partner's panel below its slots, clear of the rounded
    // corners.
    float PanelX() const { return m_HUD.m_ConversationWindow.m_OutputWindow.m_vPosition.x + 0.2f; }
    float PanelY() const { return m_HUD.m_ConversationWindow.m_OutputWindow.m_vPosition.y + 4.5f * m_H; }

    // The pixel at (x, y), fractions of the screen.
    bool PixelIs(const std::vector<uint32_t>& pixels, float x, float y, D3DCOLOR colour) const
    {
        const size_t px = static_cast<size_t>(x * m_Width);
        const size_t py = static_cast<size_t>(y * m_Height);
        return ColourNear(pixels[py * m_Width + px], colour, TOLERANCE);
    }

    std::vector<StringTableEntry> m_Table = {{"one\ntwo\nthree\nfour", ""}, {"Yes", ""}};
    CConversation m_Talk{0.0f, 24.0f, &m_Table};
    CGameActor m_Player;
    CHUD m_HUD;
    UINT m_Width = 0;
    UINT m_Height = 0;
    float m_W = 0.0f;
    float m_H = 0.0f;
};

TEST_F(GlConversationWindowTest, PanelsShowInTheirColourAndTheMarkWhileTextRemains)
{
    ShowTheTalk();
    CConversationWindow& window = m_HUD.m_ConversationWindow;
    const ConversationTextWindow& output = window.m_OutputWindow;
    const float panelX = PanelX();
    const float panelY = PanelY();
    // The mark's middle.
    const float markX = output.m_vMorePosition.x + 0.5f * m_W;
    const float markY = output.m_vMorePosition.y + 0.45f * m_H;

    const std::vector<uint32_t> paging = Draw();
    ASSERT_EQ(640u * 480u, paging.size());
    EXPECT_TRUE(PixelIs(paging, panelX, panelY, PANEL_GREY));
    EXPECT_TRUE(PixelIs(paging, output.m_vPosition.x - 0.01f, panelY, WHITE)) << "nothing left of the panel";
    EXPECT_TRUE(PixelIs(paging, markX, markY, WHITE)) << "the white mark";
    EXPECT_TRUE(PixelIs(paging, 0.3f, 0.68f + 7.2f * m_H, WHITE)) << "no answers yet";

    window.m_OutputWindow.ShowNextPage();
    window.m_InputWindow.m_bShown = 1;
    const std::vector<uint32_t> answering = Draw();
    EXPECT_TRUE(PixelIs(answering, markX, markY, PANEL_GREY)) << "no mark once complete";
    EXPECT_TRUE(PixelIs(answering, 0.3f, 0.68f + 7.2f * m_H, PANEL_GREY)) << "the answers' panel";
    EXPECT_TRUE(PixelIs(answering, 0.76f, 0.68f + 7.2f * m_H, WHITE)) << "right of the answers' panel";
}

// Escape during a talk: the pause menu drops the frame's texts, and the
// panel is not drawn without them; it comes back, lines and all, with play.
TEST_F(GlConversationWindowTest, UnderThePauseMenuNoPanelShows)
{
    ShowTheTalk();
    CSingleScreen pause;
    pause.m_Name = "Main In Game Screen";
    g_MenuManager.PushScreen(&pause);
    const std::vector<uint32_t> paused = Draw();
    g_MenuManager.PopScreen();
    ASSERT_EQ(640u * 480u, paused.size());
    EXPECT_TRUE(PixelIs(paused, PanelX(), PanelY(), WHITE));
    EXPECT_EQ(&m_Talk, m_HUD.m_ConversationWindow.m_pConversation) << "the talk waits under the menu";

    const std::vector<uint32_t> resumed = Draw();
    EXPECT_TRUE(PixelIs(resumed, PanelX(), PanelY(), PANEL_GREY));
}

} // namespace
