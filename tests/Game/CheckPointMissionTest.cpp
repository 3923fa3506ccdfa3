/*
 * Drives checkpoint missions frame by frame from scripts written into a test folder, with a fixed
 * 0.125 s frame. The fixture writes the script, loads it and hands over its own actor as the
 * player, restoring the global player, queue and frame timer afterwards. The tests cover how each
 * checkpoint record is read, the strict reach rule (one checkpoint per racer per frame), the
 * arrow's aim and scale, and the timed run's gains, losses and texts. Every run spends its first
 * update on the cinema, so reaching, winning and texts begin on the second frame.
 */
#include "Game/CheckPointMission.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Actors/Car.h"
#include "Actors/GameActor.h"
#include "Core/Clock.h"
#include "Core/Window.h"
#include "Display/Display.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "Game/HUD.h"
#include "Game/ScriptFolderFixture.h"
#include "Sound/RecordingFSound.h"
#include "platform/d3d8/D3D8Platform.h"
#include "support/CountingQueue.h"
#include "support/FatalTrap.h"
#include "support/FrameTime.h"
#include "support/QueuedTexts.h"

namespace {

// Each test writes its script to this path and loads it from there; load failures name this path.
const char* const MAIN_SCRIPT = "Scripts/Mission/Test.txt";
// An exact binary fraction, so that delays add up to whole seconds.
const uint32_t FRAME_MS = 125;

// The effect "Ring" and the arrow "Arrow" (one part) filed; the player is the
// test's, placed where each case wants it; every frame lasts 0.125 s.
class CheckPointMissionTest : public ScriptFolderFixture {
protected:
    // The previous global player is saved so the destructor can put it back. The arrow is filed
    // with exactly one opaque part, so each queued draw adds one to m_Queue.m_Parts. The marker
    // count is read here so that tests check only growth.
    CheckPointMissionTest() : m_pPreviousPlayer(g_PlayerActor)
    {
        FileEmptyEffect("Ring");
        auto* arrow = new CComplexObject();
        arrow->GetOpaqueParts().emplace_back();
        File(arrow, "Arrow");
        g_PlayerActor = &m_Player;
        SetFrameTime(FRAME_MS);
        CComplexObject::SetQueue(&m_Queue);
        m_MarkersBefore = g_HUD.GetMapMarkers().size();
    }
    // Undoes the constructor and resets the frame timer, so that later tests do not inherit the
    // 0.125 s frame.
    ~CheckPointMissionTest() override
    {
        CComplexObject::SetQueue(nullptr);
        g_PlayerActor = m_pPreviousPlayer;
        g_FrameTimer = CFrameTimer();
    }

    // The mission given the test's player, as the manager gives it, unless
    // the test lines up its own racers.
    void LoadMain(CCheckPointMission& mission, const std::string& text, bool givePlayer = true)
    {
        m_Dir.Write(MAIN_SCRIPT, text);
        mission.LoadMissionFile(MAIN_SCRIPT);
        // Passing false lets a test hand over its racers in its own order.
        if (givePlayer)
            mission.SetPlayer(&m_Player);
    }

    // Writes only the translation row of the scaled object matrix, which is where these missions
    // read the actor's position.
    void Place(CGameActor& actor, const D3DXVECTOR3& position)
    {
        actor.m_Model.m_matScaledObject._41 = position.x;
        actor.m_Model.m_matScaledObject._42 = position.y;
        actor.m_Model.m_matScaledObject._43 = position.z;
    }

    // `frames` updates; the last one's result.
    static int RunFrames(CCheckPointMission& mission, int frames)
    {
        int result = CMission::MISSION_RUNNING;
        for (int frame = 0; frame < frames; ++frame)
            result = mission.Update();
        return result;
    }

    CGameActor m_Player;
    CGameActor* const m_pPreviousPlayer;
    CountingQueue m_Queue;
    size_t m_MarkersBefore = 0;
};

// The same on a display of state only, whose text master takes text.
class CheckPointMissionTextTest : public CheckPointMissionTest {
protected:
    // Creates a display without a window on state-only devices and enables the text master, so
    // that queued texts can be taken and checked.
    void SetUp() override
    {
        g_hWnd = nullptr;
        D3D8Platform::UseStateOnlyDevices();
        ASSERT_TRUE(g_Display.Create());
        g_TextMaster.Enable();
    }
    void TearDown() override
    {
        g_TextMaster.Reset();
        g_Display.Shutdown();
        D3D8Platform::ResetTestHooks();
    }
};

// One CheckPoint record and what it should yield: the placement scale, position, size, bonus time
// and whether a text block set a font.
struct GrammarCase {
    const char* m_Text;
    float m_fScale;
    D3DXVECTOR3 m_Position;
    float m_fSize;
    float m_fTime;
    bool m_bText;
};

// The scale is taken when "Pos" is read; the text block is optional.
const GrammarCase GRAMMAR_CASES[] = {
    {"CheckPoint", 1.0f, D3DXVECTOR3(0, 0, 0), 1.0f, 0.0f, false},
    {"CheckPoint Size 6", 1.0f, D3DXVECTOR3(0, 0, 0), 6.0f, 0.0f, false},
    {"CheckPoint Size 6 Pos 1 2 3 Time 8 Effect Ring", 6.0f, D3DXVECTOR3(1, 2, 3), 6.0f, 8.0f, false},
    {"CheckPoint Pos 4 0 5 Text Depot String Depot Position 0.1 0.1 Visible 1", 1.0f,
     D3DXVECTOR3(4, 0, 5), 1.0f, 0.0f, true},
};

TEST_F(CheckPointMissionTest, CheckPointKeywordsPlaceScaleAndLabelEachRecord)
{
    for (const GrammarCase& test : GRAMMAR_CASES) {
        SCOPED_TRACE(test.m_Text);
        CCheckPointMission mission;
        LoadMain(mission, test.m_Text);
        ASSERT_EQ(1u, mission.GetCheckPointCount());
        const CCheckPoint& checkPoint = mission.GetCheckPoint(0);
        EXPECT_FLOAT_EQ(test.m_fScale, checkPoint.m_matPlacement._11);
        EXPECT_FLOAT_EQ(test.m_fScale, checkPoint.m_matPlacement._33);
        EXPECT_EQ(test.m_Position, checkPoint.GetPosition());
        EXPECT_FLOAT_EQ(test.m_fSize, checkPoint.m_fSize);
        EXPECT_FLOAT_EQ(test.m_fTime, checkPoint.m_fTime);
        // A text block gives the checkpoint's text the Verdana 13 font; without one the font stays
        // null.
        EXPECT_EQ(test.m_bText ? &g_FontVerdana13 : nullptr, checkPoint.m_Text.GetFont());
    }
    CCheckPointMission mission;
    // The effect starts running on its checkpoint, and the pointer's exported matrix is its own
    // world matrix.
    LoadMain(mission, "CheckPoint Effect Ring CheckPoint Pos 1 0 0 Pointer Arrow TimeRatio 1");
    ASSERT_EQ(2u, mission.GetCheckPointCount());
    EXPECT_TRUE(mission.GetCheckPoint(0).m_Effect.m_u8Running);
    EXPECT_TRUE(mission.HasPointer());
    EXPECT_EQ(&mission.GetPointer().GetWorldMatrix(), mission.GetPointer().GetExportedWorldMatrix());

    // Each word in its place: a "Size" after "Pos" belongs to no checkpoint.
    for (const char* text : {"TimeLimit 45", "CheckPoint Pos 1 2 3 Size 6"}) {
        CCheckPointMission plain;
        EXPECT_FATAL(LoadMain(plain, text), std::string("Mission failed to load\nin ") + MAIN_SCRIPT);
    }
    CTimedCheckPointMission timed;
    LoadMain(timed, "TimeLimit 45");
    EXPECT_FLOAT_EQ(45.0f, timed.GetTimeLimit());
}

// Nothing to reach: won in the first frame after the cinema, with no read
// past the empty list, and reported once the closing delay has passed.
TEST_F(CheckPointMissionTest, ARunWithoutCheckPointsIsWonAfterTheCinemaAndReportsAfterTwoSeconds)
{
    RecordingFSound fmod;
    CCheckPointMission mission;
    LoadMain(mission, "Pointer Arrow VictorySound Assets\\Sounds\\victory.wav");
    // A stale checkpoint index that the cinema frame must reset.
    m_Player.m_iCheckpoint = 5;
    EXPECT_EQ(CMission::MISSION_RUNNING, mission.Update()) << "the cinema's frame";
    EXPECT_EQ(0, m_Player.m_iCheckpoint) << "the run starts from the first checkpoint";
    EXPECT_FALSE(mission.IsWon());
    EXPECT_EQ(CMission::MISSION_RUNNING, mission.Update());
    EXPECT_TRUE(mission.IsWon());
    // The win frame's 0.125 s counts toward the delay: it and 14 more frames make 15 frames, 1.875
    // s, and the 16th reaches 2.0 s.
    EXPECT_EQ(CMission::MISSION_RUNNING, RunFrames(mission, 14)) << "1.875 s";
    EXPECT_EQ(CMission::MISSION_WON, mission.Update()) << "2.0 s";
    EXPECT_TRUE(mission.IsFinished());
    const std::vector<std::string> calls = fmod.TakeCalls();
    EXPECT_EQ(1, RecordingFSound::CountCalls(calls, "Stream_Open"));
    EXPECT_EQ(1, RecordingFSound::CountCalls(calls, "Stream_Play")) << "the victory sound, once";
    // Once finished, Draw queues no arrow and adds no map marker.
    mission.Draw(RENDER_PASS_MAIN);
    EXPECT_EQ(0, m_Queue.m_Parts) << "no checkpoint left to point at";
    EXPECT_EQ(m_MarkersBefore, g_HUD.GetMapMarkers().size());
}

// A checkpoint counts strictly inside its size, one per racer per frame;
// each frame marks the current checkpoint on the map.
TEST_F(CheckPointMissionTest, RacersReachOneCheckPointAFrameStrictlyInsideItsSize)
{
    CCheckPointMission mission;
    // Two size-1 checkpoints at the origin, then a size-2 checkpoint at x = 10.
    LoadMain(mission, "CheckPoint Pos 0 0 0 CheckPoint Pos 0 0 0 CheckPoint Size 2 Pos 10 0 0", false);
    CGameActor racer;
    mission.SetPlayer(&racer);
    // The other racer is handed over first, then the test's player.
    mission.SetPlayer(&m_Player);
    Place(racer, D3DXVECTOR3(1.0f, 0, 0));
    Place(m_Player, D3DXVECTOR3(0.99f, 0, 0));
    mission.Update();
    EXPECT_EQ(0, m_Player.m_iCheckpoint);
    mission.Update();
    EXPECT_EQ(1, m_Player.m_iCheckpoint);
    EXPECT_EQ(0, racer.m_iCheckpoint) << "1.0 m is not inside size 1";
    // The marker count grows by only one, even though the frames mark the current checkpoint each
    // time.
    EXPECT_EQ(m_MarkersBefore + 1, g_HUD.GetMapMarkers().size());
    mission.Update();
    EXPECT_EQ(2, m_Player.m_iCheckpoint) << "the second, on the next frame";
    // 8.01 m is 1.99 m from the size-2 checkpoint at x = 10, strictly inside it.
    Place(m_Player, D3DXVECTOR3(8.01f, 0, 0));
    mission.Update();
    EXPECT_EQ(3, m_Player.m_iCheckpoint);
    mission.Update();
    EXPECT_TRUE(mission.IsWon());
    EXPECT_EQ(3, m_Player.m_iCheckpoint) << "nothing past the last";

    // End empties the checkpoints and the racers and drops the player.
    mission.End();
    EXPECT_EQ(0u, mission.GetCheckPointCount());
    EXPECT_TRUE(mission.GetRacers().empty());
    EXPECT_EQ(nullptr, mission.GetPlayer());
}

// Rows right, up, forward at the lifted eye; three times larger in a car;
// queued by Draw in every pass.
TEST_F(CheckPointMissionTest, TheArrowPointsFromThePlayerAtTheCheckPointAndGrowsInACar)
{
    CCheckPointMission mission;
    LoadMain(mission, "Pointer Arrow CheckPoint Pos 10 0 0");
    Place(m_Player, D3DXVECTOR3(0, 0, 0));
    // The cinema frame, then one frame that aims the arrow.
    RunFrames(mission, 2);
    const D3DXMATRIX aimed = mission.GetPointer().GetLocalMatrix();
    // With the checkpoint along +x from the origin, the forward row is (1, 0, 0), and the
    // translation lifts the arrow 3 above the player.
    const float expected[4][3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 3, 0}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(expected[row][column], aimed.m[row][column], 1e-6f) << row << "," << column;
    EXPECT_FLOAT_EQ(CCheckPointMission::ARROW_SCALE_ON_FOOT, mission.GetPointer().GetScale());

    CCar car;
    m_Player.m_pCar = &car;
    Place(m_Player, D3DXVECTOR3(0, 0, 5));
    mission.Update();
    EXPECT_FLOAT_EQ(CCheckPointMission::ARROW_SCALE_IN_CAR, mission.GetPointer().GetScale());
    // Both the main and the reflection pass queue the arrow's one part.
    for (ERenderPass pass : {RENDER_PASS_MAIN, RENDER_PASS_REFLECTION}) {
        m_Queue.m_Parts = 0;
        mission.Draw(pass);
        EXPECT_EQ(1, m_Queue.m_Parts) << "queued in every pass";
    }

    // Straight above the checkpoint, then standing in it: neither gives a
    // heading, and the arrow keeps its last placement.
    const D3DXMATRIX last = mission.GetPointer().GetLocalMatrix();
    // At (10, 5, 0) the level heading to the checkpoint is zero, and at (10, 0, 0) the whole
    // offset is zero.
    for (const D3DXVECTOR3& at : {D3DXVECTOR3(10, 5, 0), D3DXVECTOR3(10, 0, 0)}) {
        Place(m_Player, at);
        mission.Update();
        EXPECT_EQ(last, mission.GetPointer().GetLocalMatrix()) << at.x << "," << at.y << "," << at.z;
    }
    // Cleared before the local car goes out of scope, because the fixture's player outlives it.
    m_Player.m_pCar = nullptr;
    EXPECT_TRUE(mission.IsWon()) << "reached while standing in it";
}

// One timed script: how many frames to run, the last frame's result, the won and failed flags, and
// the time limit afterwards.
struct TimedCase {
    const char* m_Why;
    const char* m_Script;
    int m_iFrames;
    int m_iResult;
    bool m_bWon;
    bool m_bFailed;
    float m_fTimeLimit;
    // What the last frame says at (0.2, 0.2) in green, if anything.
    const char* m_Ending;
};

const char* const WIN = "You Win!!";
// Both endings are matched as prefixes of the queued texts.
const char* const LOSS = "You Fail LoSeR!!";

// Frames of 0.125 s; the first belongs to the cinema.
const TimedCase TIMED_CASES[] = {
    {"Time 5 extends the limit", "TimeLimit 1 CheckPoint Time 5 CheckPoint Pos 50 0 0", 3,
     CMission::MISSION_RUNNING, false, false, 6.0f, nullptr},
    {"a win in the time-out's frame counts", "TimeLimit 0.2 CheckPoint CheckPoint", 3, CMission::MISSION_WON, true,
     false, 0.2f, nullptr},
    {"the loss waits 2.0 s", "TimeLimit 0.2 CheckPoint Pos 50 0 0", 17, CMission::MISSION_RUNNING, false, true, 0.2f,
     LOSS},
    {"the loss reports after 2.0 s", "TimeLimit 0.2 CheckPoint Pos 50 0 0", 18, CMission::MISSION_FAILED, false,
     true, 0.2f, LOSS},
    {"an empty victory sound reports at once", "TimeLimit 5", 2, CMission::MISSION_WON, true, false, 5.0f, nullptr},
    {"a victory sound waits 2.0 s", "TimeLimit 5 VictorySound win.wav", 16, CMission::MISSION_RUNNING, true, false,
     5.0f, WIN},
    {"a victory sound reports after 2.0 s", "TimeLimit 5 VictorySound win.wav", 17, CMission::MISSION_WON, true,
     false, 5.0f, WIN},
};

TEST_F(CheckPointMissionTextTest, TheTimedRunGainsTimeAtCheckPointsAndIsLostWhenItRunsOut)
{
    RecordingFSound fmod;
    for (const TimedCase& test : TIMED_CASES) {
        SCOPED_TRACE(test.m_Why);
        CTimedCheckPointMission mission;
        LoadMain(mission, test.m_Script);
        // All frames but the last are run and their texts thrown away, so only the last frame's
        // texts are checked.
        RunFrames(mission, test.m_iFrames - 1);
        TakeQueuedTexts();
        EXPECT_EQ(test.m_iResult, mission.Update());
        EXPECT_EQ(test.m_bWon, mission.IsWon());
        EXPECT_EQ(test.m_bFailed, mission.IsFailed());
        EXPECT_FLOAT_EQ(test.m_fTimeLimit, mission.GetTimeLimit());
        std::vector<std::string> endings;
        for (const std::string& text : TakeQueuedTexts())
            if (text.rfind(WIN, 0) == 0 || text.rfind(LOSS, 0) == 0)
                endings.push_back(text);
        std::vector<std::string> expected;
        if (test.m_Ending != nullptr)
            expected.push_back(QueuedText(test.m_Ending, 0.2f, 0.2f, CCheckPointMission::WIN_COLOUR));
        EXPECT_EQ(expected, endings);
    }
}

// Once a frame whatever the passes drawn, in the run's colour: the step, the
// label and the time left with one decimal.
TEST_F(CheckPointMissionTextTest, TheTimedRunShowsItsTimeLeftOnceAFrame)
{
    CTimedCheckPointMission mission;
    LoadMain(mission, "Pointer Arrow TimeLimit 45 CheckPoint Pos 50 0 0");
    mission.Update();
    EXPECT_TRUE(TakeQueuedTexts().empty()) << "nothing during the cinema";
    const auto colour = CTimedCheckPointMission::TEXT_COLOUR;
    // 45 - 0.125 = 44.875 and 44.75 are shown with one decimal as 44.9 and 44.8.
    for (const char* timeLeft : {"44.9", "44.8"}) {
        mission.Update();
        for (ERenderPass pass : {RENDER_PASS_REFLECTION, RENDER_PASS_MAIN})
            mission.Draw(pass);
        // The step is queued at (0.2, 0.2), the label at (0.2, 0.4) and the number beside it at
        // (0.4, 0.4).
        const std::vector<std::string> expected = {QueuedText("Follow the CheckPoints", 0.2f, 0.2f, colour),
                                                   QueuedText("Time Left: ", 0.2f, 0.4f, colour),
                                                   QueuedText(timeLeft, 0.4f, 0.4f, colour)};
        EXPECT_EQ(expected, TakeQueuedTexts());
    }
}

} // namespace
