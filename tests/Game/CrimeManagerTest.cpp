#include "Game/CrimeManager.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Actors/GameActor.h"
#include "Core/Clock.h"
#include "Core/Log.h"
#include "Game/RecordingMission.h"
#include "Level/Level.h"
#include "support/FatalTrap.h"
#include "support/FrameTime.h"
#include "support/TempDir.h"

namespace {

TEST(CrimeManager, ReportsQueueCopiesOfTheirTypesRecord)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    g_Log.Open("log.txt");
    CCrimeManager crimes;
    EXPECT_FLOAT_EQ(0.0f, crimes.MaxWantedLevel);
    for (int type = 0; type < CRIME_TYPE_COUNT; ++type)
        EXPECT_EQ(type, crimes.GetRecord(static_cast<CrimeType>(type)).m_iType);

    CGameActor offender;
    CGameActor victim;
    victim.m_Name = "Sedan";
    const D3DXVECTOR3 place(1, 2, 3);
    crimes.ReportCrime(CRIME_MURDER, CrimeVictim(&victim), &offender, &place);
    crimes.ReportCrime(CRIME_CAR_EXPLOSION, CrimeVictim(&victim), &offender, nullptr);
    crimes.ReportCrime(CRIME_SAVE, 2, nullptr, nullptr);
    crimes.ReportCrime(CRIME_TYPE_COUNT, 0, &offender, nullptr);
    crimes.ReportCrime(-1, 0, &offender, nullptr);

    const std::vector<CCrimeRecord>& events = crimes.GetPendingEvents();
    ASSERT_EQ(3u, events.size()) << "types outside the table are dropped";
    EXPECT_EQ(CRIME_MURDER, events[0].m_iType);
    EXPECT_EQ(&offender, events[0].m_pOffender);
    EXPECT_EQ(place, events[0].m_vPosition);
    EXPECT_EQ("", events[0].m_VictimName) << "only an exploded car is named";
    EXPECT_EQ(CRIME_CAR_EXPLOSION, events[1].m_iType);
    EXPECT_EQ("Sedan", events[1].m_VictimName);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), events[1].m_vPosition);
    EXPECT_EQ(CRIME_SAVE, events[2].m_iType);
    EXPECT_EQ(2, events[2].m_Value);
    EXPECT_EQ(nullptr, events[2].m_pOffender);
    EXPECT_EQ(nullptr, crimes.GetRecord(CRIME_MURDER).m_pOffender) << "the manager's own records stay clean";
    g_Log.Shutdown();
    const std::string log = dir.Read("log.txt");
    EXPECT_NE(std::string::npos, log.find("Unknown crime type 7 reported\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Unknown crime type -1 reported\n")) << log;
}

// Keywords ignore case, type names do not: an unknown name selects nothing,
// an amount before any type sets the first record; an unknown word is logged
// and passed over.
TEST(CrimeManager, InitReadsTheMaximumAndEachTypesAmountFromTheCrimeFile)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    g_Log.Open("log.txt");
    dir.Write("Scripts/CrimeFile.txt", "WantedAmount 0.25\nmaxwantedlevel: 6\nCrimeType Murder\nWantedAmount 2\n"
                                       "Bogus 7\nCrimeType HitAndRun WantedAmount 0.5\n"
                                       "CrimeType murder WantedAmount 3\n");
    CGameActor player;
    CGameActor* const previousPlayer = g_PlayerActor;
    g_PlayerActor = &player;
    CCrimeManager crimes;
    crimes.Init();
    g_PlayerActor = previousPlayer;

    EXPECT_FLOAT_EQ(6.0f, crimes.MaxWantedLevel);
    EXPECT_FLOAT_EQ(2.0f, crimes.GetRecord(CRIME_MURDER).m_fWantedAmount);
    EXPECT_FLOAT_EQ(0.5f, crimes.GetRecord(CRIME_HIT_AND_RUN).m_fWantedAmount);
    EXPECT_FLOAT_EQ(0.25f, crimes.GetRecord(CRIME_STEAL_POLICE_CAR).m_fWantedAmount)
        << "\"murder\" is no type name: its amount sets nothing";
    for (int type = CRIME_SHOOT_POLICE_CAR; type < CRIME_TYPE_COUNT; ++type) {
        if (type != CRIME_MURDER && type != CRIME_HIT_AND_RUN) {
            EXPECT_FLOAT_EQ(0.0f, crimes.GetRecord(static_cast<CrimeType>(type)).m_fWantedAmount) << type;
        }
    }
    g_Log.Shutdown();
    const std::string log = dir.Read("log.txt");
    // "Bogus" (and its "7"): the file's name, then the fault on the next line.
    const size_t file = log.find("] Scripts\\CrimeFile.txt\n");
    ASSERT_NE(std::string::npos, file) << log;
    const size_t next = log.find('\n', file) + 1;
    EXPECT_NE(std::string::npos, log.substr(next, log.find('\n', next) - next).find("] Invalid crime keyword in file"))
        << log;
    EXPECT_NE(std::string::npos, log.find("Unknown crime type murder in Scripts\\CrimeFile.txt\n")) << log;
}

// The shipped crime file's text, as the game folder holds it.
std::string ShippedCrimeFile()
{
    std::ifstream file(std::string(KELM_GAME_DIR) + "/Scripts/CrimeFile.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The log's lines that name the maximum, without their time stamps.
std::vector<std::string> MaximumLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t text = line.find("] ");
        if (text != std::string::npos && line.find("MaxWantedLevel", text) != std::string::npos)
            lines.push_back(line.substr(text + 2));
    }
    return lines;
}

// The maximum as the file writes it, judged before the game's float rounds
// it. One past the levels the game counts in whole steps is taken as the
// largest it does, and a fraction the float rounds to another whole level is
// taken as that level; one below 1, by which nobody could be wanted and the
// pool could not count its police, or a token that is not wholly a number,
// is refused: another line's maximum holds, or without one the shipped 6, as
// for a file that has no such line. Each such line is logged naming the file
// and its text, and once the file is read, always, the maximum it plays by; a
// maximum above the player's cap of 10 still holds for others. ';' starts a
// comment, so "6;" is a plain 6.
TEST(CrimeManager, AMaximumTheGameCannotCountByIsTakenAsTheLargestOrRefusedAndLogged)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    g_Log.Open("log.txt");
    CGameActor player;
    CGameActor* const previousPlayer = g_PlayerActor;
    g_PlayerActor = &player;
    const std::string file = " in Scripts\\CrimeFile.txt";
    const std::string used = " used from Scripts\\CrimeFile.txt";
    const std::string noneValid = "No valid MaxWantedLevel in Scripts\\CrimeFile.txt, 6 used";
    const struct {
        std::string file;
        float read;
        std::vector<std::string> logged;
    } cases[] = {
        {ShippedCrimeFile(), 6.0f, {"MaxWantedLevel 6" + used}},
        {"MaxWantedLevel 6\nMaxWantedLevel 20\n", 20.0f, {"MaxWantedLevel 20" + used}},
        {"MaxWantedLevel 6;\n", 6.0f, {"MaxWantedLevel 6" + used}},
        {"MaxWantedLevel 16777216\n", 16777216.0f, {"MaxWantedLevel 16777216" + used}},
        {"MaxWantedLevel 6\nMaxWantedLevel 16777217\n", 16777216.0f,
         {"MaxWantedLevel 16777217" + file + " is too large, taken as 16777216", "MaxWantedLevel 16777216" + used}},
        {"MaxWantedLevel 6\nMaxWantedLevel 4294967295\n", 16777216.0f,
         {"MaxWantedLevel 4294967295" + file + " is too large, taken as 16777216", "MaxWantedLevel 16777216" + used}},
        {"MaxWantedLevel 6\nMaxWantedLevel 1e30\n", 16777216.0f,
         {"MaxWantedLevel 1e30" + file + " is too large, taken as 16777216", "MaxWantedLevel 16777216" + used}},
        {"MaxWantedLevel 6\nMaxWantedLevel 1e309\n", 16777216.0f,
         {"MaxWantedLevel 1e309" + file + " is too large, taken as 16777216", "MaxWantedLevel 16777216" + used}},
        {"MaxWantedLevel 1e30\nMaxWantedLevel 8\n", 8.0f,
         {"MaxWantedLevel 1e30" + file + " is too large, taken as 16777216", "MaxWantedLevel 8" + used}},
        {"MaxWantedLevel 6.99999999\n", 7.0f,
         {"MaxWantedLevel 6.99999999" + file + " cannot be held exactly, taken as 7", "MaxWantedLevel 7" + used}},
        {"MaxWantedLevel 4\nMaxWantedLevel -1\n", 4.0f,
         {"MaxWantedLevel -1" + file + " is below 1, refused", "MaxWantedLevel 4" + used}},
        {"MaxWantedLevel 4.5\nMaxWantedLevel 0\n", 4.5f,
         {"MaxWantedLevel 0" + file + " is below 1, refused", "MaxWantedLevel 4.5" + used}},
        {"MaxWantedLevel 6\nMaxWantedLevel 0.99\n", 6.0f,
         {"MaxWantedLevel 0.99" + file + " is below 1, refused", "MaxWantedLevel 6" + used}},
        {"MaxWantedLevel 2\nMaxWantedLevel 0.99999999\n", 2.0f,
         {"MaxWantedLevel 0.99999999" + file + " is below 1, refused", "MaxWantedLevel 2" + used}},
        {"MaxWantedLevel 2\nMaxWantedLevel six\n", 2.0f,
         {"MaxWantedLevel six" + file + " is not a number, refused", "MaxWantedLevel 2" + used}},
        {"MaxWantedLevel 2\nMaxWantedLevel 3abc\n", 2.0f,
         {"MaxWantedLevel 3abc" + file + " is not a number, refused", "MaxWantedLevel 2" + used}},
        {"MaxWantedLevel 0\nMaxWantedLevel 3\n", 3.0f,
         {"MaxWantedLevel 0" + file + " is below 1, refused", "MaxWantedLevel 3" + used}},
        {"MaxWantedLevel 0.5\n", 6.0f, {"MaxWantedLevel 0.5" + file + " is below 1, refused", noneValid}},
        {"MaxWantedLevel -1\n", 6.0f, {"MaxWantedLevel -1" + file + " is below 1, refused", noneValid}},
        {"MaxWantedLevel 0\n", 6.0f, {"MaxWantedLevel 0" + file + " is below 1, refused", noneValid}},
        {"MaxWantedLevel nan\n", 6.0f, {"MaxWantedLevel nan" + file + " is not a number, refused", noneValid}},
        {"MaxWantedLevel inf\n", 6.0f, {"MaxWantedLevel inf" + file + " is not a number, refused", noneValid}},
        {"CrimeType Murder WantedAmount 2.5\n", 6.0f, {"No MaxWantedLevel in Scripts\\CrimeFile.txt, 6 used"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write("Scripts/CrimeFile.txt", c.file);
        const size_t logged = dir.Read("log.txt").size();
        CCrimeManager crimes;
        crimes.Init();
        EXPECT_EQ(c.read, crimes.MaxWantedLevel);
        // In the order the file is read: each line's fault, then what is used.
        EXPECT_EQ(c.logged, MaximumLines(dir.Read("log.txt").substr(logged)));
    }
    g_PlayerActor = previousPlayer;
    g_Log.Shutdown();
}

TEST(CrimeManager, WithoutTheCrimeFileStartUpStops)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    CGameActor player;
    CGameActor* const previousPlayer = g_PlayerActor;
    g_PlayerActor = &player;
    CCrimeManager crimes;
    EXPECT_FATAL(crimes.Init(), "Unable to initialize data buffer\nin Scripts\\CrimeFile.txt");
    g_PlayerActor = previousPlayer;
}

// The crime file below read by a manager, a lizard-man as the player and
// another as the offender, 0.6 s frames (the player's level ebbs 0.01 a frame).
class CrimeWanted : public ::testing::Test {
public:
    static constexpr float EBB = 0.01f;

protected:
    CrimeWanted() : m_Cwd(m_Dir.Path()), m_pPreviousPlayer(g_PlayerActor)
    {
        g_PlayerActor = &m_Player;
        SetFrameTime(600);
    }
    ~CrimeWanted() override
    {
        g_PlayerActor = m_pPreviousPlayer;
        g_FrameTimer = CFrameTimer();
    }

    void Read(float maximum)
    {
        m_Dir.Write("Scripts/CrimeFile.txt", "MaxWantedLevel " + std::to_string(maximum) +
                                                 "\nCrimeType Murder WantedAmount 2.5\n");
        m_Crimes.Init();
    }

    TempDir m_Dir;
    ScopedWorkingDir m_Cwd;
    CGameActor m_Player;
    CGameActor m_Offender;
    CCrimeManager m_Crimes;

private:
    CGameActor* m_pPreviousPlayer;
};

struct WantedCase {
    const char* m_Why;
    float m_fMaximum;
    // Murders reported in one frame, and by whom.
    int m_Murders;
    bool m_bByPlayer;
    float m_fBefore;
    float m_fAfter;
};

const WantedCase WANTED_CASES[] = {
    {"a refused maximum of 0 leaves the shipped 6, by which a murder counts", 0.0f, 1, false, 0.0f, 2.5f},
    {"and so caps it", 0.0f, 3, false, 0.0f, 6.0f},
    {"two murders in a frame both count", 6.0f, 2, false, 0.0f, 5.0f},
    {"and are capped after each other", 4.0f, 2, false, 0.5f, 4.0f},
    {"the player's level ebbs by frame time / 60", 6.0f, 0, true, 1.0f, 1.0f - CrimeWanted::EBB},
    {"and stops at 0", 6.0f, 0, true, 0.005f, 0.0f},
    {"the player's crime counts before it ebbs", 6.0f, 1, true, 1.0f, 3.5f - CrimeWanted::EBB},
    {"and stays at 10 or below with a larger maximum", 20.0f, 2, true, 9.0f, 10.0f},
};

TEST_F(CrimeWanted, EachFrameRaisesTheOffendersLevelUpToTheMaximumAndThePlayersEbbs)
{
    for (const WantedCase& test : WANTED_CASES) {
        SCOPED_TRACE(test.m_Why);
        Read(test.m_fMaximum);
        CGameActor& offender = test.m_bByPlayer ? m_Player : m_Offender;
        offender.m_fWantedLevel = test.m_fBefore;
        for (int murder = 0; murder < test.m_Murders; ++murder)
            m_Crimes.ReportCrime(CRIME_MURDER, 0, &offender, nullptr);
        m_Crimes.Update();
        EXPECT_NEAR(test.m_fAfter, offender.m_fWantedLevel, 1e-5f);
        EXPECT_TRUE(m_Crimes.GetPendingEvents().empty());
    }
}

// Events without an offender (the menus') reach the listener and nobody's level.
TEST_F(CrimeWanted, TheListenerSeesEveryEventAsItIsReported)
{
    Read(6.0f);
    RecordingMission mission;
    m_Crimes.ReportCrime(CRIME_BACK, 0, nullptr, nullptr);
    EXPECT_TRUE(mission.m_Events.empty()) << "no listener yet";
    m_Crimes.m_pListener = &mission;
    m_Crimes.ReportCrime(CRIME_SAVE, 3, nullptr, nullptr);
    m_Crimes.ReportCrime(CRIME_MURDER, 0, &m_Offender, nullptr);
    ASSERT_EQ(2u, mission.m_Events.size());
    EXPECT_EQ(CRIME_SAVE, mission.m_Events[0].m_iType);
    EXPECT_EQ(3, mission.m_Events[0].m_Value);
    EXPECT_EQ(&m_Offender, mission.m_Events[1].m_pOffender);
    EXPECT_FLOAT_EQ(2.5f, mission.m_Events[1].m_fWantedAmount);
    m_Player.m_fWantedLevel = 1.0f;
    m_Crimes.Update();
    EXPECT_FLOAT_EQ(2.5f, m_Offender.m_fWantedLevel);
    EXPECT_NEAR(1.0f - EBB, m_Player.m_fWantedLevel, 1e-5f) << "the Save changed no level";
}

// A level reload forgets the queued events before their offenders go.
TEST_F(CrimeWanted, AReloadForgetsTheEventsOfDeletedOffenders)
{
    auto offender = std::make_unique<CGameActor>();
    g_CrimeFile.ReportCrime(CRIME_MURDER, 0, offender.get(), nullptr);
    offender.reset();
    CLevel level;
    level.Init();
    EXPECT_TRUE(g_CrimeFile.GetPendingEvents().empty());
    g_CrimeFile.Update();
}

} // namespace
