// The seed a whole-game run plays: its own, or the one the environment
// names to replay a run; a value that is no seed is refused aloud. A check
// only the run's own seed passes is tagged so only while it plays another.

#include "support/RandomDraws.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

const uint32_t OWN_SEED = 105;

// The next draws of the shared table, against a table filled from `seed`.
bool TablePlays(uint32_t seed)
{
    CRandomTable expected;
    expected.Fill(seed);
    for (int draw = 0; draw < 4; ++draw) {
        if (g_RandomTable.Next() != expected.Next())
            return false;
    }
    return true;
}

class RandomDrawsTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv(SEED_VARIABLE); }
};

TEST_F(RandomDrawsTest, ARunPlaysItsOwnSeedOrTheOneTheEnvironmentNames)
{
    unsetenv(SEED_VARIABLE);
    EXPECT_EQ(OWN_SEED, PlaySeed(OWN_SEED));
    EXPECT_TRUE(TablePlays(OWN_SEED));
    EXPECT_STREQ("", OwnSeedOnly());

    for (const char* asked : {"7", "0", "4294967295", "105"}) {
        SCOPED_TRACE(asked);
        setenv(SEED_VARIABLE, asked, 1);
        const uint32_t replayed = static_cast<uint32_t>(std::stoul(asked));
        EXPECT_EQ(replayed, PlaySeed(OWN_SEED));
        EXPECT_TRUE(TablePlays(replayed));
        EXPECT_STREQ(replayed == OWN_SEED ? "" : OWN_SEED_TAG, OwnSeedOnly());
    }
}

TEST_F(RandomDrawsTest, AValueThatIsNoSeedFailsTheRunWhichPlaysItsOwn)
{
    for (const char* asked : {"", "seven", "-1", " 7", "7x", "4294967296", "99999999999999999999999"}) {
        SCOPED_TRACE(asked);
        setenv(SEED_VARIABLE, asked, 1);
        uint32_t played = 0;
        EXPECT_NONFATAL_FAILURE(played = PlaySeed(OWN_SEED), std::string("KELM_SEED=\"") + asked + "\" is no seed");
        EXPECT_EQ(OWN_SEED, played);
        EXPECT_TRUE(TablePlays(OWN_SEED));
        EXPECT_STREQ("", OwnSeedOnly());
    }
}

TEST_F(RandomDrawsTest, TheHarnessKeepsTheSeedATestChoseAndPlaysTheNamedOneForATestThatChoseNone)
{
    unsetenv(SEED_VARIABLE);
    PlaySeed(OWN_SEED);
    PlayClockSeedUnlessChosen();
    EXPECT_TRUE(TablePlays(OWN_SEED)) << "the test's own seed stands";
}

// This test chooses no seed: the harness plays one, and the environment's
// seed replays it.
TEST_F(RandomDrawsTest, AWholeGameRunThatChoseNoSeedReplaysTheNamedOne)
{
    setenv(SEED_VARIABLE, "7", 1);
    PlayClockSeedUnlessChosen();
    EXPECT_TRUE(TablePlays(7));
    EXPECT_STREQ("", OwnSeedOnly()) << "it has no seed of its own";
}

} // namespace
