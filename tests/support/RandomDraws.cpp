#include "support/RandomDraws.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

const char* const SEED_VARIABLE = "KELM_SEED";
const char* const OWN_SEED_TAG = "[only its own seed gives this] ";

namespace {

// A whole number that fits the table's seed, and nothing after it.
bool ReadSeed(const char* text, uint32_t& seed)
{
    if (text[0] < '0' || text[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > std::numeric_limits<uint32_t>::max())
        return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

// The test that last chose its seed, so that the harness leaves it be.
std::string s_SeededTest;
// The test that gave PlaySeed its own seed and plays another.
std::string s_OnAnotherSeedTest;

std::string CurrentTestName()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return std::string();
    return std::string(test->test_suite_name()) + "." + test->name();
}

uint32_t ClockSeed()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Fills the table from the seed SEED_VARIABLE names, else from `seed`; the
// seed played.
uint32_t Fill(uint32_t seed)
{
    s_SeededTest = CurrentTestName();
    const char* asked = std::getenv(SEED_VARIABLE);
    if (asked != nullptr && !ReadSeed(asked, seed))
        ADD_FAILURE() << SEED_VARIABLE << "=\"" << asked << "\" is no seed (a whole number from 0 to "
                      << std::numeric_limits<uint32_t>::max() << "); the run plays " << seed;
    g_RandomTable.Fill(seed);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    std::printf("The run plays seed %u: %s=%u replays it\n", seed, SEED_VARIABLE, seed);
    std::fflush(stdout);
    return seed;
}

} // namespace

uint32_t PlaySeed(uint32_t seed)
{
    const uint32_t played = Fill(seed);
    s_OnAnotherSeedTest = played != seed ? s_SeededTest : std::string();
    return played;
}

void PlayClockSeedUnlessChosen()
{
    if (s_SeededTest.empty() || s_SeededTest != CurrentTestName())
        Fill(ClockSeed());
}

const char* OwnSeedOnly()
{
    const bool onAnother = !s_OnAnotherSeedTest.empty() && s_OnAnotherSeedTest == CurrentTestName();
    return onAnother ? OWN_SEED_TAG : "";
}
