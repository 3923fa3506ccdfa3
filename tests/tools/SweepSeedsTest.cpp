// How a seed sweep tells how a run ended, from its exit status, its output
// and GoogleTest's XML report: passed; failed; or passed but for the checks
// that only the test's own seed passes, which fails no sweep. And the line
// it prints for a failure, pasted where the sweep ran, replays that entry
// alone on that seed. Fake entries in a CTest file of their own stand in for
// the whole-game runs, which take minutes each: the judging, not the game,
// is pinned here.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/RandomDraws.h"
#include "support/TempDir.h"

namespace {

const std::string SWEEP = std::string(KELM_FIXTURES_DIR) + "/../../tools/sweep-seeds.py";
const char* const SEED = "7";

// A run: prints its seed and settings, writes the report the sweep asks for
// with the failures $2 holds ("none": no report, as when a run is cut short),
// prints $3 as a sanitizer would, and exits with $1.
const char* const FAKE_RUN = R"(#!/bin/sh
echo "The run plays seed $KELM_SEED under $SDL_VIDEODRIVER $ALSOFT_DRIVERS $UBSAN_OPTIONS"
[ -n "$3" ] && echo "$3" >&2
for arg; do
    case "$arg" in --gtest_output=xml:*) report="${arg#--gtest_output=xml:}" ;; esac
done
if [ -n "$report" ] && [ "$2" != none ]; then
    printf '<testsuites><testsuite name="Fake"><testcase name="Run">%s</testcase></testsuite></testsuites>' "$2" >"$report"
fi
exit "$1"
)";

// A failure as GoogleTest reports it, of the check `text`.
std::string Failure(const std::string& text)
{
    return "<failure message=\"Fake.cpp:1&#x0A;Value of: seen&#x0A;  Actual: false&#x0A;Expected: true&#x0A;" + text +
           "\" type=\"\"/>";
}

const std::string CAME = Failure(std::string(OWN_SEED_TAG) + "the police came for him");
const std::string FIRED = Failure(std::string(OWN_SEED_TAG) + "and fired at him");
const char* const ASAN_REPORT = "==7==ERROR: AddressSanitizer: heap-use-after-free";

enum class Ended { PASSED, OWN_SEED_ONLY, FAILED };

const struct FakeRun {
    const char* name;
    const char* exitStatus;
    std::string failures;
    const char* stderrText;
    Ended ended;
} RUNS[] = {
    {"Fake.Passes", "0", "", "", Ended::PASSED},
    {"Fake.MissesOnlyOwnSeedChecks", "1", CAME + FIRED, "", Ended::OWN_SEED_ONLY},
    {"Fake.MissesAnotherCheckToo", "1", CAME + Failure("the run was won"), "", Ended::FAILED},
    {"Fake.SanitizerReported", "1", CAME, ASAN_REPORT, Ended::FAILED},
    {"Fake.AbortedAfterItsReport", "134", CAME, "", Ended::FAILED},
    {"Fake.ExitedWithoutAFailure", "1", "", "", Ended::FAILED},
    // Its name read unanchored, or its dot and brackets as CTest reads them
    // unescaped, matches the two after it too.
    {"Fake/Crashed.(0)", "1", "none", "", Ended::FAILED},
    {"Fake/CrashedX0", "0", "", "", Ended::PASSED},
    {"Fake/Crashed.(0).Too", "0", "", "", Ended::PASSED},
};
const char* const REPLAYED = "Fake/Crashed.(0)";

// A build folder whose CTest file lists the fake runs as whole-game ones.
void WriteBuild(const TempDir& dir)
{
    dir.Write("run.sh", FAKE_RUN);
    std::string entries;
    for (const FakeRun& run : RUNS) {
        const std::string name = std::string("[=[") + run.name + "]=]";
        entries += "add_test(" + name + " /bin/sh [=[" + dir.Path() + "/run.sh]=] " + run.exitStatus + " [=[" +
                   run.failures + "]=] [=[" + run.stderrText + "]=])\n";
        entries += "set_tests_properties(" + name + " PROPERTIES LABELS game WORKING_DIRECTORY [=[" + dir.Path() +
                   "]=])\n";
    }
    dir.Write("build/CTestTestfile.cmake", entries);
}

// Runs `command` in `dir` with none of the headless settings of this
// process, so that only what the command gives reaches the runs; its exit
// status, its output in `output`.
int RunIn(const TempDir& dir, const std::string& command, const std::string& output)
{
    const std::string line = "cd '" + dir.Path() + "' && env -u SDL_VIDEODRIVER -u ALSOFT_DRIVERS -u UBSAN_OPTIONS " +
                             command + " >" + output + " 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Sweep(const TempDir& dir, const std::string& regex, const std::string& output)
{
    return RunIn(dir,
                 "python3 '" + SWEEP + "' --build build --seeds 1 --base " + SEED + " --jobs 4 '" + regex + "'",
                 output);
}

// The replay line printed for the entry `name`: the line after its summary.
std::string ReplayLine(const std::string& swept, const std::string& name)
{
    const std::string prefix = "    FAILED on seed " + std::string(SEED) + ": ";
    const size_t summary = swept.find("\n" + name + " ");
    const size_t replay = swept.find(prefix, summary);
    if (summary == std::string::npos || replay == std::string::npos)
        return std::string();
    const size_t start = replay + prefix.size();
    return swept.substr(start, swept.find('\n', start) - start);
}

TEST(SweepSeeds, ARunFailsTheSweepUnlessItMissedOnlyChecksItsOwnSeedPasses)
{
    TempDir dir;
    WriteBuild(dir);
    EXPECT_EQ(1, Sweep(dir, "Fake", "swept.txt"));
    const std::string swept = dir.Read("swept.txt");
    int failed = 0;
    for (const FakeRun& run : RUNS) {
        SCOPED_TRACE(run.name);
        const bool listedFailed =
            swept.find("FAILED " + std::string(run.name) + " on seed " + SEED + "\n") != std::string::npos;
        EXPECT_EQ(run.ended == Ended::FAILED, listedFailed) << swept;
        failed += run.ended == Ended::FAILED;
    }
    EXPECT_NE(std::string::npos, swept.find("\n    passed but for the checks only its own seed gives: 1 "
                                            "(and fired at him: 1, the police came for him: 1)\n"))
        << swept;
    EXPECT_NE(std::string::npos, swept.find("\n" + std::to_string(failed) + " runs failed;")) << swept;

    EXPECT_EQ(0, Sweep(dir, "^Fake\\.(Passes|MissesOnlyOwnSeedChecks)$", "apart.txt"))
        << "a run that missed only its own seed's checks fails no sweep\n"
        << dir.Read("apart.txt");
}

TEST(SweepSeeds, TheLinePrintedForAFailureReplaysItAloneOnItsSeedWhereTheSweepRan)
{
    TempDir dir;
    WriteBuild(dir);
    Sweep(dir, "Fake/", "swept.txt");
    const std::string line = ReplayLine(dir.Read("swept.txt"), REPLAYED);
    ASSERT_FALSE(line.empty()) << dir.Read("swept.txt");
    dir.Write("replay.sh", line + "\n");

    EXPECT_NE(0, RunIn(dir, "sh replay.sh", "replayed.txt"));
    const std::string replayed = dir.Read("replayed.txt");
    EXPECT_NE(std::string::npos, replayed.find("1 tests failed out of 1\n")) << line << "\n" << replayed;
    EXPECT_NE(std::string::npos, replayed.find(std::string("The run plays seed ") + SEED +
                                               " under offscreen null print_stacktrace=1:halt_on_error=1\n"))
        << line << "\n"
        << replayed;
}

} // namespace
