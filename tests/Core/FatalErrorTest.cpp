/*
 * Checks how FatalError builds its message: printf-style formatting, a cut at 511 characters, and
 * lines naming the script files and script block being read. Those lines come from the
 * CScriptFileScope and CScriptBlockScope objects alive on the stack at the call. Under the test
 * handler FatalError throws FatalErrorThrown, which EXPECT_FATAL and the catch read. The death
 * test clears the handler so that the default one runs, reports, logs and exits.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/FatalError.h"
#include "Core/Log.h"
#include "support/FatalTrap.h"
#include "support/TempDir.h"

namespace {

TEST(FatalErrorTest, FormatsAndCutsLongMessages)
{
    EXPECT_FATAL(FatalError("Unable to find asset \"%s\" of type <%s>", "Lizard", "CGameActor"),
                 "Unable to find asset \"Lizard\" of type <CGameActor>");

    const std::string longName(600, 'x');
    try {
        FatalError("%s", longName.c_str());
    } catch (const FatalErrorThrown& fatal) {
        // 600 characters go in and 511 come out, because the formatted text is cut to that length.
        EXPECT_EQ(std::string(511, 'x'), fatal.what());
    }
    // The line naming the file is cut alike.
    CScriptFileScope scope(longName);
    // The file line is cut on its own: "in " plus 508 characters is again 511, after the untouched
    // "Bad\n".
    EXPECT_FATAL(FatalError("Bad"), "Bad\nin " + std::string(508, 'x'));
}

TEST(FatalErrorTest, NamesTheInnermostScriptFileBeingRead)
{
    EXPECT_FATAL(FatalError("Bad"), "Bad");
    CScriptFileScope outer("Scripts\\Levels.txt");
    EXPECT_FATAL(FatalError("Bad"), "Bad\nin Scripts\\Levels.txt");
    {
        CScriptFileScope inner("Scripts\\Levels\\Nodes.txt");
        // The line number goes with the innermost file only; the outer file is named without one.
        SetScriptLine(7);
        // The file that led to it is named too.
        EXPECT_FATAL(FatalError("Bad"), "Bad\nin Scripts\\Levels\\Nodes.txt, line 7\nnamed in Scripts\\Levels.txt");
        // A file that the message names already is not named again.
        EXPECT_FATAL(FatalError("Bad token in %s", "Scripts\\Levels\\Nodes.txt"),
                     "Bad token in Scripts\\Levels\\Nodes.txt\nnamed in Scripts\\Levels.txt");
        // Naming the outer file drops only its "named in" line; the inner file and its line still
        // follow.
        EXPECT_FATAL(FatalError("Bad token in %s", "Scripts\\Levels.txt"),
                     "Bad token in Scripts\\Levels.txt\nin Scripts\\Levels\\Nodes.txt, line 7");
    }
    // The inner scope ended at the brace, so the outer file is the innermost again.
    EXPECT_FATAL(FatalError("Bad"), "Bad\nin Scripts\\Levels.txt");
}

// The block's name is read after the block begins: the message takes it as it is then.
TEST(FatalErrorTest, NamesTheBlockWhoseFileLedToTheInnermostOne)
{
    std::string name;
    CScriptFileScope outer("Scripts\\GameActors.txt");
    {
        const CScriptBlockScope block("CGameActor", name);
        name = "Lizard";
        // While only the block's own file is open, the block is not named; it appears once a
        // further file is opened inside it.
        EXPECT_FATAL(FatalError("Bad"), "Bad\nin Scripts\\GameActors.txt");
        CScriptFileScope inner("Scripts\\Collision\\Walker.txt");
        EXPECT_FATAL(FatalError("Bad"), "Bad\nin Scripts\\Collision\\Walker.txt\n"
                                        "named by object Lizard from: Scripts\\GameActors.txt of type CGameActor");
    }
    CScriptFileScope inner("Scripts\\Collision\\Walker.txt");
    // Once the block has ended, the outer file is named by a plain "named in" line again.
    EXPECT_FATAL(FatalError("Bad"), "Bad\nin Scripts\\Collision\\Walker.txt\nnamed in Scripts\\GameActors.txt");
}

TEST(FatalErrorDeathTest, DefaultHandlerReportsLogsAndExitsWithMinusOne)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    // The dots in the expected pattern are regex wildcards, so they match the backslashes of the
    // reported path; an exit code of -1 is read back as 255.
    EXPECT_EXIT(
        {
            g_Log.Open("log.txt");
            SetFatalErrorHandler(nullptr);
            CScriptFileScope scope("Scripts\\Missions\\M1.txt");
            FatalError("Mission failed to load %d", 3);
        },
        ::testing::ExitedWithCode(255), "umm: Mission failed to load 3\nin Scripts.Missions.M1.txt");
    // The log entry, written inside the temporary directory, keeps the backslashes and ends in a
    // newline.
    EXPECT_NE(std::string::npos,
              dir.Read("log.txt").find("] Mission failed to load 3\nin Scripts\\Missions\\M1.txt\n"));
}

} // namespace
