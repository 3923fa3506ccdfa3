// The mission manager on fixture scripts: recording missions "A" and "B"
// wait in overlapping circles at the origin; A's main script runs the clock
// at half speed and unlocks B, then A, and two weapon extras.

#include "Game/MissionManager.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Actors/GameActor.h"
#include "Actors/Weapon.h"
#include "Core/DataBuffer.h"
#include "Display/RenderQueue.h"
#include "Game/CheckPointMission.h"
#include "Game/CrimeManager.h"
#include "Game/Extras.h"
#include "Game/HUD.h"
#include "Game/Mission.h"
#include "Game/ScriptFolderFixture.h"
#include "Level/GameTimer.h"
#include "Level/Level.h"

namespace {

// The fixture sets the clock to this ratio before every test, so it is what a mission saves on
// starting and must give back; it differs from the 0.5 and 2 that the scripts set, so a restored
// clock cannot be mistaken for one left at a script's ratio.
const float NORMAL_RATIO = 30.0f;
// This equals the "TimeRatio 0.5" in A.txt and Credits.txt, and it is what the clock should read
// while A runs.
const float MISSION_RATIO = 0.5f;

// Every RecordingMission appends to this one log, so the order of entries across missions is the
// order of the manager's calls; tests clear it after setting up so that expectations see only the
// step under test.
std::vector<std::string> s_Calls;
// Each RecordingMission::Update returns this, so a test decides the running mission's outcome by
// setting it before a manager Update; the fixture puts it back to MISSION_RUNNING for each test.
int s_Result = CMission::MISSION_RUNNING;

// Writes down what the manager asks of it as "<name> <call>"; its update
// answers s_Result.
class RecordingMission : public CMission {
public:
    // Recording the deletion lets tests see when Clear, Reset or a finished run destroys a
    // mission, and in what order.
    ~RecordingMission() override { Record("delete"); }
    // Only the main scripts begin with TimeRatio, so "read" marks the moment a mission's main
    // script is loaded, which the tests take as its start; the start scripts from StartScript log
    // nothing.
    bool Parse(CDataBuffer& reader) override
    {
        if (reader.PeekString() == "TimeRatio")
            Record("read");
        return CMission::Parse(reader);
    }
    // Logs the test, then keeps the base circle check, so the player's position still decides
    // whether the mission can start.
    bool CanStart() override
    {
        Record("test");
        return CMission::CanStart();
    }
    // The base update is skipped on purpose, so the result comes only from s_Result, never from
    // the mission's own state.
    int Update() override
    {
        Record("update");
        return s_Result;
    }
    // The pass is logged as its integer, matching the "A draw " + std::to_string(pass) strings the
    // draw test builds.
    void Draw(ERenderPass pass) override { Record("draw " + std::to_string(static_cast<int>(pass))); }
    // Logging before the base End means a finished run shows "end" before "delete" in s_Calls.
    void End() override
    {
        Record("end");
        CMission::End();
    }

private:
    // The name comes from GetName, so one class logs as "A", "B" or "C" depending on which name
    // the manager created it under.
    void Record(const std::string& call) { s_Calls.push_back(GetName() + " " + call); }
};

// A, B and C are all registered with this factory, so they differ only by name and by the scripts
// read for them.
std::unique_ptr<CMission> MakeRecording()
{
    return std::make_unique<RecordingMission>();
}

// For example, StartScript("A") waits at the origin with radius 5 and main script
// Scripts\Mission\A.txt; since A and B share this circle, the point (1, 0, 1), about 1.41 from the
// origin, lies inside both.
std::string StartScript(const char* name)
{
    return std::string("MissionStartPos 0 0 0 StartingRadius 5 MissionStartFile Scripts\\Mission\\") + name +
           ".txt StartLocationEffect Marker\n";
}

class MissionManagerTest : public ScriptFolderFixture {
protected:
    MissionManagerTest()
    {
        // The Marker effect has to be filed before any mission is created, because creating one
        // reads "StartLocationEffect Marker" from its start script.
        FileEmptyEffect("Marker");
        m_Dir.Write("Scripts/Mission/APre.txt", StartScript("A"));
        m_Dir.Write("Scripts/Mission/BPre.txt", StartScript("B"));
        // A win creates B and then A; the extras are granted in this order; "Nowhere" has no
        // registered class, so it adds nothing to the list.
        m_Dir.Write("Scripts/Mission/A.txt", "TimeRatio 0.5\nUnlockMission B\nUnlockMission A\n"
                                             "UnlockExtra Uzzi\nUnlockExtra pistol\nUnlockMission Nowhere\n");
        m_Dir.Write("Scripts/Mission/B.txt", "TimeRatio 2\n");
        // The credits' start script has no radius and no main script; StartCredits reads it, and
        // only the start position (9, 0, 9) is checked.
        m_Dir.Write("Scripts/Mission/CreditsPre.txt", "MissionStartPos 9 0 9\n");
        m_Dir.Write("Scripts/Mission/Credits.txt", "TimeRatio 0.5\n");
        m_Manager.AddMissionClass({"A", &MakeRecording, false});
        m_Manager.AddMissionClass({"B", &MakeRecording, false});
        // The real player is kept aside and restored in the destructor; m_Player stands in its
        // place as the actor every CanStart measures against.
        m_pSavedPlayer = g_PlayerActor;
        g_PlayerActor = &m_Player;
        // (100, 0, 100) is far outside both circles at the origin, so nothing starts until a test
        // moves the player.
        PlacePlayer(D3DXVECTOR3(100, 0, 100));
        g_GameTimer.SetTimeRatio(NORMAL_RATIO);
        // These globals outlive a test, so each one is reset here before anything runs.
        s_Calls.clear();
        s_Result = CMission::MISSION_RUNNING;
        g_UnlockedExtras.clear();
        // Drawing the HUD empties the map markers gathered so far, which the first test relies on
        // between its frames; here it drops any left by an earlier test.
        g_HUD.Draw();
        // Each extra in A.txt is filed as a weapon under its name, so granting it on a win finds
        // an asset.
        for (const char* extra : {"Uzzi", "pistol"})
            File(new CWeapon(), extra);
    }
    // g_pLevel is nulled first because it may point at m_Level, which dies with the fixture; Clear
    // then deletes the missions before the player and the timer are restored.
    ~MissionManagerTest() override
    {
        g_pLevel = nullptr;
        m_Manager.Clear();
        g_PlayerActor = m_pSavedPlayer;
        g_GameTimer = CGameTimer();
        g_UnlockedExtras.clear();
        g_RenderQueue.Clear();
        g_HUD.Draw();
    }

    // CanStart reads the player's position from the translation row of this matrix, _41 to _43,
    // which is why only that row is written.
    void PlacePlayer(const D3DXVECTOR3& position)
    {
        m_Player.m_Model.m_matScaledObject._41 = position.x;
        m_Player.m_Model.m_matScaledObject._42 = position.y;
        m_Player.m_Model.m_matScaledObject._43 = position.z;
    }

    // A and B waiting, in that order, and A started with the player in both
    // circles; the calls so far forgotten.
    void StartA()
    {
        // A is created first, so it is listed and tested first; with the player inside both
        // circles A starts and B is never tested in that frame.
        m_Manager.CreateMission("A");
        m_Manager.CreateMission("B");
        PlacePlayer(D3DXVECTOR3(1, 0, 1));
        m_Manager.Update();
        ASSERT_NE(nullptr, m_Manager.GetCurrentMission());
        ASSERT_EQ("A", m_Manager.GetCurrentMission()->GetName());
        s_Calls.clear();
    }

    // The names come back in list order with duplicates kept, so a win that re-creates B shows up
    // as B twice.
    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < m_Manager.GetMissionCount(); ++i)
            names.push_back(m_Manager.GetMission(i)->GetName());
        return names;
    }

    // Whether the manager's current mission is the one in the event channel.
    void ExpectListenerIsCurrent() const { EXPECT_EQ(m_Manager.GetCurrentMission(), g_CrimeFile.m_pListener); }

    // Where the extras go, in the tests that give it to g_pLevel.
    CLevel m_Level;
    // While the fixture lives this actor is g_PlayerActor; PlacePlayer moves it.
    CGameActor m_Player;
    CGameActor* m_pSavedPlayer = nullptr;
    // Members are destroyed in reverse order, so the manager goes before m_Player and m_Level.
    CMissionManager m_Manager;
};

typedef std::vector<std::string> Names;

TEST_F(MissionManagerTest, WaitingMissionsAreMarkedAndTestedUntilTheFirstInsideItsCircleStarts)
{
    m_Manager.CreateMission("A");
    m_Manager.CreateMission("B");
    // With the player outside every circle, each waiting mission is tested once per Update and
    // each gets a start marker on the map.
    m_Manager.Update();
    EXPECT_EQ((Names{"A test", "B test"}), s_Calls) << "the player is outside both circles";
    ASSERT_EQ(2u, g_HUD.GetMapMarkers().size());
    // Marker 1 belongs to B; this and the next line pin both the colour used and its value.
    EXPECT_EQ(CMissionManager::START_MARKER_COLOUR, g_HUD.GetMapMarkers()[1].colour);
    EXPECT_EQ(0xFF0000FFu, CMissionManager::START_MARKER_COLOUR);
    EXPECT_EQ(nullptr, m_Manager.GetCurrentMission());
    ExpectListenerIsCurrent();
    g_HUD.Draw();
    s_Calls.clear();

    PlacePlayer(D3DXVECTOR3(1, 0, 1));
    m_Manager.Update();
    // "A read" right after "A test" shows that starting loads the main script, and that load is
    // what sets the clock to 0.5.
    EXPECT_EQ((Names{"A test", "A read"}), s_Calls) << "B, behind it, is neither marked nor tested";
    EXPECT_EQ(1u, g_HUD.GetMapMarkers().size());
    EXPECT_EQ(m_Manager.GetMission(0), m_Manager.GetCurrentMission());
    ExpectListenerIsCurrent();
    EXPECT_FLOAT_EQ(MISSION_RATIO, g_GameTimer.GetTimeRatio());
    s_Calls.clear();

    m_Manager.Update();
    EXPECT_EQ((Names{"A update"}), s_Calls) << "a running mission is not tested again";
    EXPECT_EQ(1u, g_HUD.GetMapMarkers().size()) << "nor marked";
}

// A win creates the unlocks (an unknown name none) and grants the extras in
// order; a failure puts a fresh copy at the end. Either way the old mission
// ends, is deleted and the clock runs at its old speed.
TEST_F(MissionManagerTest, TheRunningMissionsResultDecidesWhatComesNext)
{
    // Each case is the result A returns in one frame, then the expected list, granted extras,
    // logged calls, and whether A still runs.
    const struct {
        int m_Result;
        Names m_Listed;
        Names m_Extras;
        Names m_Calls;
        bool m_bRunning;
    } cases[] = {
        {CMission::MISSION_WON, {"B", "B", "A"}, {"Uzzi", "pistol"}, {"A update", "A end", "A delete"}, false},
        {CMission::MISSION_FAILED, {"B", "A"}, {}, {"A update", "A end", "A delete"}, false},
        {2, {"A", "B"}, {}, {"A update"}, true},
    };
    // The extras of a win need a level to go to; the destructor nulls this again.
    g_pLevel = &m_Level;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_Result);
        // Each case starts from an empty list and no extras, because the previous case left
        // missions and grants behind.
        m_Manager.Clear();
        g_UnlockedExtras.clear();
        StartA();
        s_Result = test.m_Result;
        // Worked WON case: A is ended and deleted, B stays, and B and A are appended, giving
        // {"B","B","A"}; in the FAILED case a fresh A goes after B; with result 2, A keeps running
        // and the list stays {"A","B"}.
        m_Manager.Update();
        EXPECT_EQ(test.m_Calls, s_Calls);
        EXPECT_EQ(test.m_Listed, ListedNames());
        EXPECT_EQ(test.m_Extras, g_UnlockedExtras);
        EXPECT_EQ(test.m_bRunning, m_Manager.GetCurrentMission() != nullptr);
        ExpectListenerIsCurrent();
        EXPECT_FLOAT_EQ(test.m_bRunning ? MISSION_RATIO : NORMAL_RATIO, g_GameTimer.GetTimeRatio());
        s_Result = CMission::MISSION_RUNNING;
    }
}

// The player is still in the circle when a run fails: its fresh copy waits
// until he has left and come back, a retry meanwhile or not.
TEST_F(MissionManagerTest, AFailedMissionStartsAgainOnlyOnceThePlayerHasLeftItsCircleAndComeBack)
{
    // Each pass rebuilds the same situation, once without and once with a Reset while the fresh
    // copy waits.
    for (bool retried : {false, true}) {
        SCOPED_TRACE(retried ? "retried while it waits" : "");
        m_Manager.Clear();
        m_Manager.CreateMission("A");
        PlacePlayer(D3DXVECTOR3(1, 0, 1));
        m_Manager.Update();
        ASSERT_NE(nullptr, m_Manager.GetCurrentMission());
        s_Result = CMission::MISSION_FAILED;
        // The failure happens with the player still at (1, 0, 1), inside the circle the fresh copy
        // waits in.
        m_Manager.Update();
        s_Result = CMission::MISSION_RUNNING;
        ASSERT_EQ((Names{"A"}), ListedNames());
        if (retried)
            m_Manager.Reset();
        s_Calls.clear();
        // Two frames inside the circle are tested but do not start it; the manager waits for the
        // player to leave first.
        m_Manager.Update();
        m_Manager.Update();
        EXPECT_EQ((Names{"A test", "A test"}), s_Calls) << "tested, not started";
        EXPECT_EQ(nullptr, m_Manager.GetCurrentMission());

        // One frame outside and one back inside are enough to start it again, and Reset does not
        // clear that waiting.
        PlacePlayer(D3DXVECTOR3(100, 0, 100));
        m_Manager.Update();
        PlacePlayer(D3DXVECTOR3(1, 0, 1));
        m_Manager.Update();
        EXPECT_EQ(m_Manager.GetMission(0), m_Manager.GetCurrentMission()) << "back in the circle";
    }
}

TEST_F(MissionManagerTest, RetryWithoutARunningMissionRebuildsTheWaitingOnesInOrder)
{
    m_Manager.CreateMission("B");
    m_Manager.CreateMission("A");
    // With nothing running, each waiting mission is deleted in list order and created again in the
    // same order, and none is started.
    m_Manager.Reset();
    EXPECT_EQ((Names{"B delete", "A delete"}), s_Calls);
    EXPECT_EQ((Names{"B", "A"}), ListedNames());
    EXPECT_EQ(nullptr, m_Manager.GetCurrentMission());
    ExpectListenerIsCurrent();
}

// The fresh copies are made at the old speed, so that they give it back.
TEST_F(MissionManagerTest, RetryRestartsTheRunningMissionAtOnceFromAFreshCopy)
{
    StartA();
    // A running mission is deleted after the waiting ones, its fresh copy is put last and started
    // without a CanStart test; both copies were built after the clock got its speed back, so each
    // saved 30.
    m_Manager.Reset();
    EXPECT_EQ((Names{"B delete", "A delete", "A read"}), s_Calls) << "no start test";
    EXPECT_EQ((Names{"B", "A"}), ListedNames()) << "no stale entry";
    ASSERT_EQ(m_Manager.GetMission(1), m_Manager.GetCurrentMission());
    ExpectListenerIsCurrent();
    EXPECT_FLOAT_EQ(MISSION_RATIO, g_GameTimer.GetTimeRatio());
    EXPECT_FLOAT_EQ(NORMAL_RATIO, m_Manager.GetMission(0)->GetSavedTimeRatio());
    EXPECT_FLOAT_EQ(NORMAL_RATIO, m_Manager.GetMission(1)->GetSavedTimeRatio());

    s_Result = CMission::MISSION_FAILED;
    // Because the fresh copy saved 30 rather than 0.5, its failure returns the clock to normal
    // speed.
    m_Manager.Update();
    EXPECT_FLOAT_EQ(NORMAL_RATIO, g_GameTimer.GetTimeRatio());
}

TEST_F(MissionManagerTest, ClearDeletesEverythingAndGivesTheClockItsSpeedBack)
{
    StartA();
    // Clear deletes in list order without calling End (no "end" is logged), yet the clock still
    // gets its speed back.
    m_Manager.Clear();
    EXPECT_EQ((Names{"A delete", "B delete"}), s_Calls);
    EXPECT_EQ(0u, m_Manager.GetMissionCount());
    EXPECT_EQ(nullptr, m_Manager.GetCurrentMission());
    ExpectListenerIsCurrent();
    EXPECT_FLOAT_EQ(NORMAL_RATIO, g_GameTimer.GetTimeRatio());
}

// The credits race the player outside the list; a mission running when they
// start is put back as a failed one is.
TEST_F(MissionManagerTest, TheCreditsRunAtOnceOutsideTheList)
{
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        m_Manager.Clear();
        m_Manager.CreateMission("A");
        m_Manager.CreateMission("B");
        if (running) {
            // For the running pass the list is rebuilt through StartA, so A runs with the order A,
            // B.
            m_Manager.Clear();
            StartA();
        }
        // The credits start at once and are never listed; a running A is ended, deleted and
        // re-queued after B, as a failure would be.
        CMission* credits = m_Manager.StartCredits();
        ASSERT_NE(nullptr, credits);
        EXPECT_EQ(credits, m_Manager.GetCurrentMission());
        ExpectListenerIsCurrent();
        EXPECT_EQ("Credits", credits->GetName());
        EXPECT_EQ(D3DXVECTOR3(9, 0, 9), credits->GetStartPosition());
        auto* race = dynamic_cast<CTimedCheckPointMission*>(credits);
        ASSERT_NE(nullptr, race);
        EXPECT_EQ(&m_Player, race->GetPlayer());
        EXPECT_EQ(std::vector<CGameActor*>{&m_Player}, race->GetRacers());
        const Names listed = running ? Names{"B", "A"} : Names{"A", "B"};
        EXPECT_EQ(listed, ListedNames());
        EXPECT_EQ((running ? Names{"A end", "A delete"} : Names{}), s_Calls);
        EXPECT_FLOAT_EQ(NORMAL_RATIO, g_GameTimer.GetTimeRatio());

        // The first frame after the start belongs to the start cinema; the next one wins, because
        // the credits have no checkpoints, and nothing is added to the list.
        m_Manager.Update();
        EXPECT_EQ(credits, m_Manager.GetCurrentMission()) << "the cinema's frame";
        m_Manager.Update();
        EXPECT_EQ(nullptr, m_Manager.GetCurrentMission()) << "no checkpoints: won once the cinema has ended";
        ExpectListenerIsCurrent();
        EXPECT_EQ(listed, ListedNames()) << "winning them leaves the list";
    }
}

TEST_F(MissionManagerTest, IdleEveryStartEffectIsQueuedElseOnlyTheRunningMissionDraws)
{
    m_Manager.CreateMission("A");
    m_Manager.CreateMission("B");
    std::list<C3DSprite*> sprites;
    for (size_t i = 0; i < m_Manager.GetMissionCount(); ++i) {
        // Every waiting mission's start effect is already running from its start script, which is
        // why Draw queues its sprites while no mission runs.
        CEffect& effect = m_Manager.GetMission(i)->GetStartEffect();
        ASSERT_TRUE(effect.m_u8Running);
        // One sprite per effect gives the test an address to compare with the render queue, in
        // list order.
        effect.m_Sprites.resize(1);
        sprites.push_back(&effect.m_Sprites[0]);
    }
    m_Manager.Draw(RENDER_PASS_MAIN);
    EXPECT_EQ(sprites, g_RenderQueue.GetSprites());
    g_RenderQueue.Clear();

    PlacePlayer(D3DXVECTOR3(1, 0, 1));
    m_Manager.Update();
    s_Calls.clear();
    // While A runs, only A draws, each pass passed on in call order, and no start effect is
    // queued.
    m_Manager.Draw(RENDER_PASS_REFLECTION);
    m_Manager.Draw(RENDER_PASS_MAIN);
    EXPECT_TRUE(g_RenderQueue.GetSprites().empty());
    EXPECT_EQ((Names{"A draw " + std::to_string(RENDER_PASS_REFLECTION), "A draw " + std::to_string(RENDER_PASS_MAIN)}),
              s_Calls);
}

// After a save or a load the player stands in the save point's circle: that
// marker is left out until he steps off; one elsewhere still shows.
TEST_F(MissionManagerTest, AMarkerIsLeftOutWhileThePlayerStandsInItsCircle)
{
    // C waits at (50, 0, 0) with radius 5, reusing A's main script; no Update is called, so Draw
    // alone decides which markers show.
    m_Dir.Write("Scripts/Mission/CPre.txt", "MissionStartPos 50 0 0 StartingRadius 5 "
                                            "MissionStartFile Scripts\\Mission\\A.txt StartLocationEffect Marker\n");
    m_Manager.AddMissionClass({"C", &MakeRecording, false});
    m_Manager.CreateMission("A");
    m_Manager.CreateMission("C");
    std::list<C3DSprite*> sprites;
    for (size_t i = 0; i < m_Manager.GetMissionCount(); ++i) {
        CEffect& effect = m_Manager.GetMission(i)->GetStartEffect();
        effect.m_Sprites.resize(1);
        sprites.push_back(&effect.m_Sprites[0]);
    }

    // (2, 0, 1) is about 2.24 from the origin, inside A's circle, so A's marker is left out and
    // C's is queued.
    PlacePlayer(D3DXVECTOR3(2, 0, 1));
    m_Manager.Draw(RENDER_PASS_MAIN);
    EXPECT_EQ(std::list<C3DSprite*>{sprites.back()}, g_RenderQueue.GetSprites()) << "C's alone";
    g_RenderQueue.Clear();

    // (25, 0, 0) lies outside both circles, so both markers are queued again, in list order.
    PlacePlayer(D3DXVECTOR3(25, 0, 0));
    m_Manager.Draw(RENDER_PASS_MAIN);
    EXPECT_EQ(sprites, g_RenderQueue.GetSprites()) << "both, once he has stepped off";
}

// The shipped classes: checkpoint runs race the player, unknown names make
// nothing.
TEST_F(MissionManagerTest, ShippedClassesAreCreatedByNameAndTheRacesGetThePlayer)
{
    // Each shipped name gets a start script at (1, 2, 3) naming a non-empty main script, because a
    // waiting mission must name one.
    const Names shipped = {"3", "5", "6", "SaveMission", "Intro", "2", "4"};
    for (const std::string& name : shipped)
        m_Dir.Write("Scripts/Mission/" + name + "Pre.txt", "MissionStartPos 1 2 3\nMissionStartFile " + name + ".txt\n");
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        CMission* mission = m_Manager.CreateMission(name);
        ASSERT_NE(nullptr, mission);
        EXPECT_EQ(name, mission->GetName());
        auto* race = dynamic_cast<CCheckPointMission*>(mission);
        // Among the shipped names, only 2, 3 and 6 build checkpoint races, and each race gets
        // m_Player as its single racer.
        const bool racing = name == "2" || name == "3" || name == "6";
        EXPECT_EQ(racing, race != nullptr);
        if (race != nullptr) {
            EXPECT_EQ(std::vector<CGameActor*>{&m_Player}, race->GetRacers());
        }
    }
    // A different case, "Credits", an unregistered number and the empty name all return null and
    // add nothing to the list.
    for (const char* name : {"intro", "Credits", "7", ""})
        EXPECT_EQ(nullptr, m_Manager.CreateMission(name)) << name;
    EXPECT_EQ(shipped, ListedNames());
    EXPECT_EQ(m_Manager.GetMission(2), m_Manager.FindMission("6"));
    // A second "6" is appended at the end, but FindMission still returns the one listed first, at
    // index 2.
    m_Manager.CreateMission("6");
    EXPECT_EQ(m_Manager.GetMission(2), m_Manager.FindMission("6")) << "the first listed";
    EXPECT_EQ(nullptr, m_Manager.FindMission("Credits"));
}

} // namespace
