// The rule by which a fuzz target's stopped run counts as a finding: a
// timeout only when its input times out again run alone under the same
// limit, stretched on a machine whose cores are taken several times over;
// anything else at once. Fake targets stand in for libFuzzer's and the load
// is given, since the rule, not the machine's load, is what is pinned here.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

const std::string JUDGE = std::string(KELM_FIXTURES_DIR) + "/../../tools/fuzz-finding.sh";
const char* const LIMIT = "3";

// What libFuzzer writes when an input runs past its limit.
std::string TimeoutLog(const std::string& input)
{
    return "==7== ERROR: libFuzzer: timeout after 3 seconds\n"
           "SUMMARY: libFuzzer: timeout\n"
           "artifact_prefix='x/'; Test unit written to " +
           input + "\n";
}

const char* const CRASH_LOG = "==7==ERROR: AddressSanitizer: heap-use-after-free\n"
                              "artifact_prefix='x/'; Test unit written to x/crash-0a1b\n";

// A target run on one input: it passes only under the limit it was given,
// or it runs past it again as libFuzzer reports that.
const char* const PASSES_ALONE = "#!/bin/sh\n[ \"$1\" = \"-timeout=3\" ] || exit 9\nexit 0\n";
// One that needs more than the limit: it passes only when given more.
const char* const PASSES_GIVEN_MORE = "#!/bin/sh\n[ \"${1#-timeout=}\" -gt 3 ] || exit 9\nexit 0\n";
const char* const HANGS_AGAIN = "#!/bin/sh\necho 'ERROR: libFuzzer: timeout after 3 seconds'\nexit 70\n";

// The judge's exit status: 0 for a finding.
int Judge(const TempDir& dir, const char* target, const std::string& log, const char* load)
{
    dir.Write("target", target);
    dir.Write("fuzz.log", log);
    std::filesystem::permissions(dir.Path() + "/target", std::filesystem::perms::owner_all);
    const std::string command = std::string("KELM_LOADAVG=") + load + " bash '" + JUDGE + "' '" + dir.Path() + "/target' '" + dir.Path() + "/fuzz.log' " +
                                LIMIT + " >/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FuzzFinding, ATimeoutIsAFindingOnlyWhenItRepeatsAlone)
{
    const struct {
        const char* what;
        bool timeout;
        bool inputKept;
        const char* target;
        // The load average: 0.00 is a quiet machine, and no machine has a
        // thousand cores.
        const char* load;
        bool finding;
    } cases[] = {
        {"a timeout whose input runs within the limit alone", true, true, PASSES_ALONE, "0.00", false},
        {"a timeout whose input hangs again", true, true, HANGS_AGAIN, "0.00", true},
        {"a timeout whose input hangs again on a loaded machine", true, true, HANGS_AGAIN, "1000.00", true},
        {"a slow input on a quiet machine", true, true, PASSES_GIVEN_MORE, "0.00", true},
        {"a slow input on a loaded machine, given more time", true, true, PASSES_GIVEN_MORE, "1000.00", false},
        {"a timeout whose input was not kept", true, false, PASSES_ALONE, "0.00", true},
        {"a crash, never run again", false, true, PASSES_ALONE, "0.00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir.Path() + "/artifacts/timeout-0a1b";
        if (c.inputKept)
            dir.Write("artifacts/timeout-0a1b", "input");
        EXPECT_EQ(c.finding ? 0 : 1, Judge(dir, c.target, c.timeout ? TimeoutLog(input) : CRASH_LOG, c.load));
        // A finding's input stays for whoever mends it; one that was not is gone.
        EXPECT_EQ(c.inputKept && c.finding, std::filesystem::exists(input));
    }
}

} // namespace
