// The save game's file: written from the mission manager, the granted extras
// and the save point at a fixed local time; read back, or refused whole.

#include "Game/ProgressData.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Extras.h"
#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "Game/ScriptFolderFixture.h"
#include "platform/files/Files.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Windows.h"

namespace {

// SLOT is the name that SaveProgress and LoadProgress take, with a backslash; SLOT_FILE is the
// same file as the fixture's m_Dir writes and reads it, with a forward slash.
const char* const SLOT = "Saves\\3.txt";
const char* const SLOT_FILE = "Saves/3.txt";

// Factory registered for both SaveA and SaveB, so that CreateMission can open either without any
// behaviour of its own.
std::unique_ptr<CMission> MakePlain()
{
    return std::unique_ptr<CMission>(new CMission());
}

// Fills the six fields through a std::tie assignment; for example Stamp(5, 4, 22, 13, 5, 9) prints
// as "13:5:9 \n4/22/5", the same as the fixed clock's stamp.
CTimeStamp Stamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    CTimeStamp stamp;
    std::tie(stamp.m_Year, stamp.m_Month, stamp.m_Day, stamp.m_Hour, stamp.m_Minute, stamp.m_Second) =
        std::tie(year, month, day, hour, minute, second);
    return stamp;
}

// The exact text written for OpenSomeProgress at the fixed time: missions in creation order, the
// duplicate extra kept, each name followed by a space, 1234.567 printed with six significant
// digits as 1234.57, and no newline after the stamp.
const char* const SAVED_TEXT = "MissionsOpen\n"
                               "#:SaveB #:SaveA \n"
                               "ExtrasOpen\n"
                               "#:Jetpack #:Jetpack #:Tank \n"
                               "StartingPos: 1.5 -2 1234.57\n"
                               "TimeStamp: 04/22/05 13:05:09";

// Binary read, so the text compares byte for byte; a file that does not open inserts nothing and
// gives an empty string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What the slot and its temporary file held as a file reached the disk.
struct FlushSeen {
    // Counts file flushes; the two strings hold what the slot and its ".new" file contained at the
    // latest flush.
    int m_Flushes = 0;
    std::string m_Slot;
    std::string m_Temporary;
};
// Globals, because the flush hook is a plain function that has no context of its own to carry
// them.
FlushSeen s_Seen;
Files::DiskFlush s_RealFlush;
std::string s_SlotPath;

// Runs the real flush first, so the snapshot taken afterwards is of bytes already pushed to the
// disk.
bool WatchedFileFlush(FILE* file)
{
    const bool flushed = s_RealFlush.m_pFile(file);
    ++s_Seen.m_Flushes;
    s_Seen.m_Slot = ReadWhole(s_SlotPath);
    s_Seen.m_Temporary = ReadWhole(s_SlotPath + ".new");
    return flushed;
}

// As a file system that flushes no folder.
bool RefusedFolderFlush(const std::string&)
{
    // Returning false makes SaveProgress log the folder flush as failed, yet the save still counts
    // as done.
    return false;
}

class ProgressDataTest : public ScriptFolderFixture {
protected:
    ProgressDataTest()
    {
        // 13:05:09 on Friday 22 April 2005.
        const SYSTEMTIME time = {2005, 4, 5, 22, 13, 5, 9, 0};
        // Fixes the clock for every save stamp and log prefix at 04/22/05 13:05:09; the third
        // SYSTEMTIME field above is the day of the week, not the day.
        Win32Platform::SetFixedLocalTime(&time);
        m_Dir.Write("Scripts/Mission/SaveAPre.txt", "MissionStartPos 0 0 0\nMissionStartFile SaveA.txt\n");
        m_Dir.Write("Scripts/Mission/SaveBPre.txt", "MissionStartPos 0 0 0\nMissionStartFile SaveB.txt\n");
        // This script names no start file; its position is the one m_SavePoint hands to
        // SaveProgress.
        m_Dir.Write("Scripts/Mission/PointPre.txt", "MissionStartPos 1.5 -2 1234.567\n");
        g_MissionManager.AddMissionClass({"SaveA", &MakePlain, false});
        g_MissionManager.AddMissionClass({"SaveB", &MakePlain, false});
        // Extras granted by an earlier test would otherwise end up in this test's saved text.
        g_UnlockedExtras.clear();
    }
    // Undoes the constructor's global changes and unfixes the clock, so the next test starts
    // clean.
    ~ProgressDataTest() override
    {
        g_MissionManager.Clear();
        g_UnlockedExtras.clear();
        Win32Platform::SetFixedLocalTime(nullptr);
    }

    // Two missions open, an extra granted twice and one once.
    void OpenSomeProgress()
    {
        // SaveB is created first, so it is listed first in the file and in what is read back.
        g_MissionManager.CreateMission("SaveB");
        g_MissionManager.CreateMission("SaveA");
        g_UnlockedExtras = {"Jetpack", "Jetpack", "Tank"};
        m_SavePoint.LoadStartFile("Scripts\\Mission\\PointPre.txt");
    }

    // A record that differs from every file the tests write.
    static CProgressData Earlier()
    {
        // Every field differs from what any test file holds, so a refused load that changed any
        // field would show.
        CProgressData earlier;
        earlier.m_MissionsOpen = {"old"};
        earlier.m_ExtrasOpen = {"older"};
        earlier.m_StartingPos = D3DXVECTOR3(7, 8, 9);
        earlier.m_TimeStamp = Stamp(1, 2, 3, 4, 5, 6);
        return earlier;
    }

    // Stamps are compared through ToString, which covers all six fields.
    static void ExpectSame(const CProgressData& a, const CProgressData& b)
    {
        EXPECT_EQ(a.m_MissionsOpen, b.m_MissionsOpen);
        EXPECT_EQ(a.m_ExtrasOpen, b.m_ExtrasOpen);
        EXPECT_EQ(a.m_StartingPos, b.m_StartingPos);
        EXPECT_EQ(a.m_TimeStamp.ToString(), b.m_TimeStamp.ToString());
    }

    CMission m_SavePoint;
};

TEST_F(ProgressDataTest, WritesTheManagersMissionsTheExtrasThePointAndTheTimeAndReadsThemBack)
{
    OpenSomeProgress();
    ASSERT_TRUE(SaveProgress(SLOT, &m_SavePoint));
    EXPECT_EQ(m_Dir.Read(SLOT_FILE), SAVED_TEXT);

    CProgressData read = Earlier();
    ASSERT_TRUE(LoadProgress(SLOT, read));
    EXPECT_EQ(read.m_MissionsOpen, (std::vector<std::string>{"SaveB", "SaveA"}));
    EXPECT_EQ(read.m_ExtrasOpen, (std::vector<std::string>{"Jetpack", "Jetpack", "Tank"}));
    // The file held 1234.57, so that, not 1234.567, is what comes back.
    EXPECT_EQ(read.m_StartingPos, D3DXVECTOR3(1.5f, -2.0f, 1234.57f));
    // ToString puts the time before the date, with no zero padding and a two-digit year: 05 reads
    // back as 5.
    EXPECT_EQ(read.m_TimeStamp.ToString(), "13:5:9 \n4/22/5");

    // Nothing open: two empty lines, empty lists read back.
    g_MissionManager.Clear();
    g_UnlockedExtras.clear();
    // With no save point, the position is written as 0 0 0.
    ASSERT_TRUE(SaveProgress(SLOT, nullptr));
    EXPECT_EQ(m_Dir.Read(SLOT_FILE), "MissionsOpen\n\nExtrasOpen\n\nStartingPos: 0 0 0\nTimeStamp: 04/22/05 13:05:09");
    // LoadProgressFile reads into the global g_Progress rather than into a record the caller
    // passes.
    ASSERT_TRUE(LoadProgressFile(SLOT));
    EXPECT_TRUE(g_Progress.m_MissionsOpen.empty());
    EXPECT_TRUE(g_Progress.m_ExtrasOpen.empty());
}

TEST_F(ProgressDataTest, ManyNamesReadBackInOrder)
{
    CProgressData many;
    for (int i = 0; i < 500; ++i) {
        many.m_MissionsOpen.push_back("Mission" + std::to_string(i));
        many.m_ExtrasOpen.push_back("Extra" + std::to_string(i));
    }
    many.m_TimeStamp = Stamp(5, 4, 22, 13, 5, 9);
    // ProgressText gives the file text without writing it; the position stays at its default.
    m_Dir.Write(SLOT_FILE, ProgressText(many));
    CProgressData read;
    ASSERT_TRUE(LoadProgress(SLOT, read));
    ExpectSame(read, many);
}

// Each file either reads whole or leaves the record as it was.
TEST_F(ProgressDataTest, ReadsOnlyWholeSavesAndRefusesTheRestUnchanged)
{
    // Pieces of one complete save; each case joins, reorders, leaves out or replaces some of them.
    const std::string missions = "MissionsOpen\n#:1 \n";
    const std::string extras = "ExtrasOpen\n#:Pistol \n";
    const std::string position = "StartingPos: 1 2 3\n";
    const std::string stamp = "TimeStamp: 04/22/05 13:05:09\n";
    const struct {
        const char* what;
        std::string text;
        bool reads;
        const char* stamp;
    } cases[] = {
        {"in the written order", missions + extras + position + stamp, true, "13:5:9 \n4/22/5"},
        {"keywords in any order", stamp + position + extras + missions, true, "13:5:9 \n4/22/5"},
        {"short date and time", missions + extras + position + "TimeStamp: 4/22/5 1:2:3", true, "1:2:3 \n4/22/5"},
        {"no time stamp", missions + extras + position, false, ""},
        {"no position", missions + extras + stamp, false, ""},
        {"no extras", missions + position + stamp, false, ""},
        {"cut in the stamp", missions + extras + position + "TimeStamp: 04/22/05 13:05", false, ""},
        {"month 13", missions + extras + position + "TimeStamp: 13/40/05 13:05:09", false, ""},
        {"a word for a date", missions + extras + position + "TimeStamp: ab 13:05:09", false, ""},
        {"hour 24", missions + extras + position + "TimeStamp: 04/22/05 24:05:09", false, ""},
        {"minute 60", missions + extras + position + "TimeStamp: 04/22/05 13:60:09", false, ""},
        {"a day of zero", missions + extras + position + "TimeStamp: 04/0/05 13:05:09", false, ""},
        {"Freakout", missions + "Freakout\n" + extras + position + stamp, false, ""},
        {"nan in the position", missions + extras + "StartingPos: nan 0 0\n" + stamp, false, ""},
        {"inf in the position", missions + extras + "StartingPos: 0 -inf 0\n" + stamp, false, ""},
        {"beyond a double", missions + extras + "StartingPos: 1e309 0 0\n" + stamp, false, ""},
        {"beyond a float", missions + extras + "StartingPos: 0 0 -4e38\n" + stamp, false, ""},
        {"a word in the position", missions + extras + "StartingPos: 1 two 3\n" + stamp, false, ""},
        {"a number cut by a letter", missions + extras + "StartingPos: 1 2 3x\n" + stamp, false, ""},
        {"the position cut short", missions + extras + "StartingPos: 1 2\n" + stamp, false, ""},
        {"far outside the town", missions + extras + "StartingPos: 1e30 1e30 1e30\n" + stamp, false, ""},
        {"past the town's edge", missions + extras + "StartingPos: 0 0 1500\n" + stamp, false, ""},
        {"far below the ground", missions + extras + "StartingPos: 0 -1e6 0\n" + stamp, false, ""},
        {"an empty file", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Dir.Write(SLOT_FILE, c.text);
        // Every case starts from Earlier, so a refusal can be checked as leaving all fields as
        // they were.
        CProgressData read = Earlier();
        EXPECT_EQ(LoadProgress(SLOT, read), c.reads);
        if (!c.reads) {
            ExpectSame(read, Earlier());
            continue;
        }
        // Every case that reads shares these pieces, so its content is the same whatever the
        // keyword order or stamp form.
        EXPECT_EQ(read.m_MissionsOpen, std::vector<std::string>{"1"});
        EXPECT_EQ(read.m_ExtrasOpen, std::vector<std::string>{"Pistol"});
        EXPECT_EQ(read.m_StartingPos, D3DXVECTOR3(1, 2, 3));
        EXPECT_EQ(read.m_TimeStamp.ToString(), c.stamp);
    }
    CProgressData read = Earlier();
    // A slot that does not exist is refused in the same way, with the record untouched.
    EXPECT_FALSE(LoadProgress("Saves\\9.txt", read));
    ExpectSame(read, Earlier());
}

TEST_F(ProgressDataTest, AnUnknownWordIsLoggedWithTheFileName)
{
    // The unknown word comes after a valid mission list, so the refusal is not about an empty
    // file.
    m_Dir.Write(SLOT_FILE, "MissionsOpen\n#:1 \nFreakout\n");
    CProgressData read;
    EXPECT_FALSE(LoadProgress(SLOT, read));
    const std::string log = ReadLog();
    // Each log line carries the (fixed) local time.
    std::string lines;
    // Four consecutive log lines, each prefixed with the fixed time: the file name, the error, the
    // offending word, then the refusal.
    for (const char* line : {SLOT, "Error found in file: Invalid keyword or corrupt file", "Freakout",
                             "file not loaded"})
        lines += std::string("[04/22/05 13:05:09] ") + line + "\n";
    EXPECT_NE(log.find(lines), std::string::npos) << log;
}

TEST_F(ProgressDataTest, ARefusedPositionIsLoggedWithTheFileName)
{
    // The two files fail differently, nan because it does not read as a number and 1e30 because it
    // lies outside the town, and each is logged under its own message.
    m_Dir.Write(SLOT_FILE, "MissionsOpen\n\nExtrasOpen\n\nStartingPos: nan 0 0\nTimeStamp: 04/22/05 13:05:09");
    CProgressData read;
    EXPECT_FALSE(LoadProgress(SLOT, read));
    m_Dir.Write("Saves/4.txt", "MissionsOpen\n\nExtrasOpen\n\nStartingPos: 1e30 1e30 1e30\nTimeStamp: 04/22/05 13:05:09");
    EXPECT_FALSE(LoadProgress("Saves\\4.txt", read));
    const std::string log = ReadLog();
    EXPECT_NE(log.find(std::string(SLOT) + ": the starting position does not read, file not loaded"), std::string::npos);
    EXPECT_NE(log.find("Saves\\4.txt: the starting position lies outside the town, file not loaded"), std::string::npos)
        << log;
}

// However often a mission is listed, it is open once, where it was first named.
TEST_F(ProgressDataTest, AMissionNamedTwiceIsKeptOnce)
{
    // Order of names: 2, 1, 2, then 20000 repeats of 1, and later a second MissionsOpen after the
    // stamp with 3 and 2. Only first mentions are kept, giving 2, 1, 3, even across the two lists.
    std::string missions = "MissionsOpen\n#:2 #:1 #:2 ";
    for (int i = 0; i < 20000; ++i)
        missions += "#:1 ";
    m_Dir.Write(SLOT_FILE, missions + "\nExtrasOpen\n\nStartingPos: 0 0 0\nTimeStamp: 04/22/05 13:05:09\n"
                                      "MissionsOpen #:3 #:2");
    CProgressData read;
    ASSERT_TRUE(LoadProgress(SLOT, read));
    EXPECT_EQ(read.m_MissionsOpen, (std::vector<std::string>{"2", "1", "3"}));
}

TEST_F(ProgressDataTest, TheFirstDifferingFieldDecidesWhichIsLater)
{
    const CTimeStamp stamp = Stamp(5, 4, 22, 13, 5, 9);
    // Only the seconds differ, and 10 is greater than 9.
    EXPECT_TRUE(Stamp(5, 4, 22, 13, 5, 10).IsLaterThan(stamp));
    EXPECT_FALSE(stamp.IsLaterThan(Stamp(5, 4, 22, 13, 5, 10)));
    // An earlier day loses even with a later hour, minute and second, because the day is compared
    // first.
    EXPECT_FALSE(Stamp(5, 4, 21, 23, 59, 59).IsLaterThan(stamp));
    EXPECT_TRUE(Stamp(6, 1, 1, 0, 0, 0).IsLaterThan(stamp));
    // Equal stamps: neither is later than the other.
    EXPECT_FALSE(stamp.IsLaterThan(stamp));
    EXPECT_EQ(stamp.ToString(), "13:5:9 \n4/22/5");
}

TEST_F(ProgressDataTest, AFailedWriteKeepsTheOldSave)
{
    m_Dir.Write(SLOT_FILE, SAVED_TEXT);
    // A folder where the temporary file goes: refused even to root.
    std::filesystem::create_directories(m_Dir.Path() + "/Saves/3.txt.new");
    EXPECT_FALSE(SaveProgress(SLOT, nullptr));
    EXPECT_EQ(m_Dir.Read(SLOT_FILE), SAVED_TEXT);
    EXPECT_NE(ReadLog().find(std::string("Cannot write the save ") + SLOT), std::string::npos);
}

// A save killed mid-write leaves its temporary file; the next save of the
// slot writes over it and renames it into place.
TEST_F(ProgressDataTest, ATemporaryFileLeftByAKilledSaveIsWrittenOver)
{
    // An older slot, plus a leftover ".new" that is 4096 bytes longer than the new save will be.
    m_Dir.Write(SLOT_FILE, "MissionsOpen\n\nExtrasOpen\n\nStartingPos: 0 0 0\nTimeStamp: 01/01/05 00:00:00");
    m_Dir.Write("Saves/3.txt.new", std::string(SAVED_TEXT) + std::string(4096, '#'));
    OpenSomeProgress();
    ASSERT_TRUE(SaveProgress(SLOT, &m_SavePoint));
    // The slot holds exactly SAVED_TEXT, so the leftover's longer tail was truncated, not kept.
    EXPECT_EQ(m_Dir.Read(SLOT_FILE), SAVED_TEXT);
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() + "/Saves/3.txt.new"));
}

// The whole new save is on the disk before the rename puts it in place; once
// renamed it is saved, even where the folder will not be flushed after it.
TEST_F(ProgressDataTest, TheNewSaveReachesTheDiskBeforeItsRenameAndARefusedFolderFlushIsOnlyLogged)
{
    // "old" shows whether the rename had happened by the time of the file flush.
    m_Dir.Write(SLOT_FILE, "old");
    s_SlotPath = m_Dir.Path() + "/" + SLOT_FILE;
    s_Seen = FlushSeen();
    // SetDiskFlush returns the hooks it replaces; they are kept so WatchedFileFlush can call the
    // real file flush and the test can restore them.
    s_RealFlush = Files::SetDiskFlush({WatchedFileFlush, RefusedFolderFlush});
    OpenSomeProgress();
    const bool saved = SaveProgress(SLOT, &m_SavePoint);
    // Restored at once, before any check, so later tests flush for real whatever happens here.
    Files::SetDiskFlush(s_RealFlush);
    EXPECT_TRUE(saved);
    EXPECT_EQ(1, s_Seen.m_Flushes);
    // At the only file flush, the slot still held "old" while ".new" already held the whole save.
    EXPECT_EQ("old", s_Seen.m_Slot) << "not yet renamed";
    EXPECT_EQ(SAVED_TEXT, s_Seen.m_Temporary);
    EXPECT_EQ(SAVED_TEXT, m_Dir.Read(SLOT_FILE));
    // The refused folder flush is only logged; the return value above stayed true.
    EXPECT_NE(ReadLog().find(std::string("Cannot flush the folder of ") + SLOT + " after writing it"),
              std::string::npos);
}

TEST_F(ProgressDataTest, AMissingSavesFolderIsCreated)
{
    // The fixture's folder starts without Saves; SaveProgress must create it before writing the
    // slot.
    ASSERT_FALSE(std::filesystem::exists(m_Dir.Path() + "/Saves"));
    EXPECT_TRUE(SaveProgress("Saves\\10.txt", nullptr));
    CProgressData read;
    EXPECT_TRUE(LoadProgress("Saves\\10.txt", read));
}

} // namespace
