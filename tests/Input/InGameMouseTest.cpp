/*
 * Unit tests for the in-game cursor with no window: choosing textures from a loaded cursor script,
 * moving the cursor by a fake controller's axis values, and deciding from a position on or past
 * the screen edges whether the game's cursor or the Windows cursor shows. Before each test the
 * fixture registers two texture assets that carry only names, so scripts that name them resolve,
 * and it clears the asset manager afterwards. Positions are fractions of the screen, with 0.5 in
 * the middle, and motion counts are measured against a 640 x 480 screen.
 */
#include <string>

#include <gtest/gtest.h>

#include "Core/AssetManager.h"
#include "Display/Texture.h"
#include "Input/Controller.h"
#include "Input/InGameMouse.h"
#include "support/FatalTrap.h"
#include "support/TempDir.h"

namespace {

// The texture assets the cursor script names, without images: choosing a
// cursor needs only their names.
CTexture* NamedTexture(const char* name)
{
    CTexture* texture = new CTexture();
    texture->m_Name = name;
    return texture;
}

// A driver whose axis values the test sets.
class CFakeDriver : public CController {
public:
    bool Start() override { return true; }
    void Update() override {}
    const float* GetCursorPosition() const override { return m_Cursor; }
    float GetCursorX() const override { return 0.0f; }
    float GetCursorY() const override { return 0.0f; }
    const uint8_t* GetActionCounters() const override { return m_States; }
    // The motion tests write X and Y counts into m_Axes[0] and m_Axes[1] before each Update; the
    // other two entries are never set.
    const float* GetAxisValues() const override { return m_Axes; }
    const D3DXMATRIX* GetCameraMatrix() const override { return nullptr; }
    CCamera* GetCamera() const override { return nullptr; }
    void SetCursorPosition(const float* /*position*/) override {}
    CInGameMouse* GetCursor() const override { return nullptr; }

    // These arrays are zero-initialised, so a driver the test leaves alone reports no motion, a
    // cursor at 0,0 and no counters.
    float m_Axes[4] = {};
    float m_Cursor[2] = {};
    uint8_t m_States[77] = {};
};

class CInGameMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These names match the Texture lines in the scripts the tests load; a script naming
        // anything else fails the lookup, as the missing-texture case checks.
        g_AssetManager.AddAsset(NamedTexture("arrowup"));
        g_AssetManager.AddAsset(NamedTexture("arrowtarget"));
    }
    void TearDown() override { g_AssetManager.Clear(); }

    // Tokenises the text with the script separators, passes the reader to Load and returns its
    // result; the mouse belongs to the caller, so a second call loads into the same object.
    bool LoadFrom(CInGameMouse& mouse, const std::string& script)
    {
        CDataBuffer reader;
        reader.SetSeparators(SCRIPT_SEPARATORS);
        reader.Tokenise(script.data(), script.size());
        return mouse.Load(reader);
    }
};

TEST_F(CInGameMouseTest, TheShippedCursorsLoadIntoTheDefaultPrototype)
{
    // Mouses.txt is opened relative to the game directory, so the working directory changes for
    // the scope of this test only.
    ScopedWorkingDir inGame(KELM_GAME_DIR);
    LoadAssetsFromScript<CInGameMouse>("Scripts\\Mouses.txt");
    CInGameMouse* prototype = nullptr;
    g_AssetManager.GetAsset("default", prototype, true);
    ASSERT_EQ(2u, prototype->GetTextures().size());

    // Working on a copy lets SetCursor change the current texture without touching the prototype
    // held by the asset manager.
    CInGameMouse cursor = *prototype;
    EXPECT_TRUE(cursor.SetCursor("arrowup"));
    EXPECT_EQ("arrowup", cursor.GetTexture()->m_Name);
    EXPECT_TRUE(cursor.SetCursor("arrowtarget"));
    EXPECT_EQ("arrowtarget", cursor.GetTexture()->m_Name);
    EXPECT_FALSE(cursor.IsFullScreen());
}

TEST_F(CInGameMouseTest, TexturesAreChosenByTheirExactNames)
{
    CInGameMouse mouse;
    ASSERT_TRUE(LoadFrom(mouse, "Mouse m\nAsset_Type Game\nTexture arrowup\nTexture arrowtarget\n"));
    EXPECT_FALSE(LoadFrom(mouse, "Mouse m\nAsset_Type Game\n")) << "already loaded";
    // A newly loaded cursor has no current texture until one is selected.
    EXPECT_EQ(nullptr, mouse.GetTexture());

    // SelectTexture takes the fullscreen flag along with the name; the SetCursor calls below clear
    // that flag even when no name matches, but they keep the current texture.
    EXPECT_TRUE(mouse.SelectTexture("arrowtarget", true));
    EXPECT_TRUE(mouse.IsFullScreen());
    CTexture* target = mouse.GetTexture();
    // Names must match whole and with the same case: neither ArrowUp nor the prefix arrow finds
    // arrowup.
    EXPECT_FALSE(mouse.SetCursor("ArrowUp"));
    EXPECT_FALSE(mouse.SetCursor("arrow"));
    EXPECT_EQ(target, mouse.GetTexture());
    EXPECT_FALSE(mouse.IsFullScreen());

    EXPECT_FALSE(mouse.SetTexture(nullptr, true));
    EXPECT_EQ(target, mouse.GetTexture()) << "a null texture keeps the current one";
    // The expectation below relies on index 0 being arrowup, the first Texture line in the script.
    EXPECT_TRUE(mouse.SetTexture(mouse.GetTextures()[0], false));
    EXPECT_EQ("arrowup", mouse.GetTexture()->m_Name);

    CInGameMouse missing;
    // A Texture line naming an unregistered asset is fatal rather than a false return;
    // EXPECT_FATAL catches it and matches the message.
    EXPECT_FATAL(LoadFrom(missing, "Mouse m\nAsset_Type Game\nTexture nosuch\n"),
                 "Unable to find asset \"nosuch\" of type <CTexture>");
}

TEST_F(CInGameMouseTest, MovesByItsDriversCountsOverTheScreenAfterTheFirstUpdate)
{
    CInGameMouse mouse;
    CFakeDriver driver;
    // 64 and -48 counts are a tenth of 640 and 480, so one applied update gives 0.5 + 64 / 640 =
    // 0.6 across and 0.5 + (-48) / 480 = 0.4 down.
    driver.m_Axes[0] = 64.0f;
    driver.m_Axes[1] = -48.0f;
    mouse.Update();
    EXPECT_EQ(0.5f, mouse.GetPosition()[0]) << "no driver, no movement";

    mouse.SetDriver(&driver);
    mouse.Update();
    EXPECT_EQ(0.5f, mouse.GetPosition()[0]) << "the first update only starts the cursor";
    EXPECT_EQ(0.5f, mouse.GetPosition()[1]);

    mouse.Update();
    EXPECT_FLOAT_EQ(0.6f, mouse.GetPosition()[0]) << "64 counts on 640 pixels";
    EXPECT_FLOAT_EQ(0.4f, mouse.GetPosition()[1]) << "48 counts on 480 pixels";

    // With following off, Update leaves the position alone even though the driver still reports 64
    // counts.
    mouse.SetFollowing(false);
    mouse.Update();
    EXPECT_FLOAT_EQ(0.6f, mouse.GetPosition()[0]);
}

// However far the mouse moves, the cursor waits on the edge, where the
// Windows cursor takes over; the first motion back brings it in.
TEST_F(CInGameMouseTest, MotionPastAnEdgeIsLost)
{
    CInGameMouse mouse;
    CFakeDriver driver;
    mouse.SetDriver(&driver);
    // This first update only starts the cursor, so each row below applies one move on the same
    // mouse, in order.
    mouse.Update();
    const struct {
        float countsX, countsY;
        float x, y;
        bool inside;
    } moves[] = {
        {6400.0f, 0.0f, 1.0f, 0.5f, false},   {64.0f, 0.0f, 1.0f, 0.5f, false},
        {-64.0f, 0.0f, 0.9f, 0.5f, true},     {-1.0e6f, -1.0e6f, 0.0f, 0.0f, false},
        {64.0f, 48.0f, 0.1f, 0.1f, true},     {0.0f, 4800.0f, 0.1f, 1.0f, false},
    };
    // 6400 counts pin X at 1.0, a further 64 counts are lost there, and -64 counts give 0.9 at
    // once because no excess was stored; the same holds from the 0,0 corner, where 64 and 48
    // counts give 0.1, 0.1.
    for (const auto& move : moves) {
        SCOPED_TRACE(std::to_string(move.countsX) + ", " + std::to_string(move.countsY));
        driver.m_Axes[0] = move.countsX;
        driver.m_Axes[1] = move.countsY;
        mouse.Update();
        EXPECT_FLOAT_EQ(move.x, mouse.GetPosition()[0]);
        EXPECT_FLOAT_EQ(move.y, mouse.GetPosition()[1]);
        EXPECT_EQ(move.inside, mouse.IsVisible());
        EXPECT_EQ(!move.inside, mouse.IsWindowsCursorShown());
    }
}

// A menu opening over play shows the cursor on the screen, with the
// Windows cursor hidden however play's aim or motion left them: where it
// stood when it was on the screen, else in the middle.
TEST_F(CInGameMouseTest, AMenuOverPlayShowsTheCursorOnTheScreen)
{
    // A position lying exactly on an edge, as in the last row, counts as off the screen too, so it
    // is also replaced by the middle.
    const struct {
        float x, y;
        float shownX, shownY;
    } places[] = {
        {0.55f, 0.4f, 0.55f, 0.4f},
        {1.6f, 0.4f, 0.5f, 0.5f},
        {0.3f, -0.2f, 0.5f, 0.5f},
        {1.0f, 1.0f, 0.5f, 0.5f},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + ", " + std::to_string(place.y));
        CInGameMouse mouse;
        const float away[2] = {2.0f, 0.5f};
        mouse.SetPosition(away);
        // Clamping a position at X 2.0 marks the cursor as outside and shows the Windows cursor;
        // this is the state ShowOnScreen must undo.
        mouse.ClampToScreen();
        mouse.SetVisible(false);
        const float position[2] = {place.x, place.y};
        mouse.SetPosition(position);
        mouse.ShowOnScreen();
        EXPECT_FLOAT_EQ(place.shownX, mouse.GetPosition()[0]);
        EXPECT_FLOAT_EQ(place.shownY, mouse.GetPosition()[1]);
        EXPECT_TRUE(mouse.IsVisible());
        EXPECT_FALSE(mouse.IsWindowsCursorShown());
    }
}

TEST_F(CInGameMouseTest, TheScreenEdgesCountAsOutside)
{
    // Inside means strictly between 0 and 1 on both axes: 0.001 and 0.999 are in, while 0 or 1 on
    // either axis is out.
    const struct {
        float x, y;
        bool inside;
    } cases[] = {
        {0.5f, 0.5f, true},  {0.0f, 0.5f, false},  {1.0f, 0.5f, false}, {0.5f, 0.0f, false},
        {0.5f, 1.0f, false}, {0.001f, 0.999f, true}, {-0.2f, 1.3f, false},
    };
    CInGameMouse mouse;
    for (const auto& entry : cases) {
        const float position[2] = {entry.x, entry.y};
        mouse.SetPosition(position);
        mouse.ClampToScreen();
        EXPECT_EQ(entry.inside, mouse.IsVisible()) << entry.x << "," << entry.y;
        EXPECT_EQ(!entry.inside, mouse.IsWindowsCursorShown()) << entry.x << "," << entry.y;
        EXPECT_EQ(entry.x, mouse.GetPosition()[0]) << "the position is not clamped";
    }
}

} // namespace
