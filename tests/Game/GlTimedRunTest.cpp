// The timed run's texts drawn on the real device over the town's dark
// ground and read back: they stand out from it as the HUD's texts do.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Display/TextMaster.h"
#include "Game/CheckPointMission.h"
#include "Game/GlShippedPicturesFixture.h"

namespace {

// The streets at night, darker than any of the town's ground by day.
const D3DCOLOR DARK_GROUND = 0xFF283028;
// A line of Verdana 13 from where "Time Left: " starts, on a 640 x 480 screen.
const int LABEL_X = 128;
const int LABEL_Y = 192;
const int LINE_WIDTH = 200;
const int LINE_HEIGHT = 16;
// Every channel at least this far above the ground's: text a player reads.
const int READABLE_MARGIN = 0x80;

class ShownTimedRun : public CTimedCheckPointMission {
public:
    using CTimedCheckPointMission::ShowStep;
};

class GlTimedRunTest : public GlShippedPicturesFixture {};

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

bool StandsOut(uint32_t pixel)
{
    for (int shift : {0, 8, 16}) {
        if (Channel(pixel, shift) < Channel(DARK_GROUND, shift) + READABLE_MARGIN)
            return false;
    }
    return true;
}

TEST_F(GlTimedRunTest, TheTimeLeftStandsOutFromTheDarkGround)
{
    g_TextMaster.Enable();
    ShownTimedRun run;
    UINT width = 0;
    UINT height = 0;
    const std::vector<uint32_t> pixels = DrawScene(DARK_GROUND, width, height, [&run] {
        run.ShowStep();
        g_TextMaster.DrawAll();
    });
    ASSERT_EQ(640u * 480u, pixels.size());
    int readable = 0;
    for (int y = LABEL_Y; y < LABEL_Y + LINE_HEIGHT; ++y) {
        for (int x = LABEL_X; x < LABEL_X + LINE_WIDTH; ++x)
            readable += StandsOut(pixels[static_cast<size_t>(y) * width + x]) ? 1 : 0;
    }
    EXPECT_GT(readable, 40) << "\"Time Left\" and its seconds";
}

} // namespace
