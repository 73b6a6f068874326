/*
 * Tests ConvertTouchToLogical, which maps a window point onto a logical screen 800 units wide and
 * scales y by the same factor as x. The ratio passed in is scale times 800. A framebuffer width of
 * zero or less gives false and zeroes both outputs.
 */
#include <gtest/gtest.h>

#include "platform/TouchConversion.h"

namespace {

struct TouchCase {
    const char* what;
    double locationX, locationY;  // window points
    float scale;                  // pixels per point
    int framebufferWidth;         // pixels
    float x, y;                   // logical units
};

TEST(TouchConversion, WindowEdgesMapToTheLogicalScreen) {
    const TouchCase cases[] = {
        {"1334x750 bottom right", 1334, 750, 1, 1334, 800.0f, 800.0f * 750 / 1334},
        {"1334x750 top left", 0, 0, 1, 1334, 0.0f, 0.0f},
        {"960x640 at scale 2", 480, 320, 2, 960, 800.0f, 800.0f * 640 / 960},
        {"1024x768 centre", 512, 384, 1, 1024, 400.0f, 300.0f},
        {"2436x1125 at scale 3", 812, 375, 3, 2436, 800.0f, 800.0f * 1125 / 2436},
        {"y uses the width's scale", 0, 1000, 1, 500, 0.0f, 1600.0f},
    };
    for (const TouchCase& c : cases) {
        // Outputs start at -1, so a value the call leaves unwritten fails the checks.
        float x = -1, y = -1;
        // At scale 2 the ratio is 1600, so 480 becomes 480 * 1600 / 960 = 800. In the last case,
        // 1000 * 800 / 500 = 1600, so y follows the width's factor even past the framebuffer.
        EXPECT_TRUE(ConvertTouchToLogical(c.locationX, c.locationY, c.scale * 800.0f,
                                          c.framebufferWidth, &x, &y))
            << c.what;
        EXPECT_FLOAT_EQ(x, c.x) << c.what;
        EXPECT_FLOAT_EQ(y, c.y) << c.what;
    }
}

TEST(TouchConversion, NoFramebufferWidthGivesNoPosition) {
    for (int width : {0, -5}) {
        // Starting at 7 shows that the call clears the outputs itself.
        float x = 7, y = 7;
        EXPECT_FALSE(ConvertTouchToLogical(100, 100, 800.0f, width, &x, &y));
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
    }
}

}  // namespace
