#include <gtest/gtest.h>

#include <cmath>

#include "platform/WindowFit.h"

// The default window on screens of every kind: kept when it fits, otherwise
// the largest of the same shape inside the usable area.
TEST(WindowFit, ATooLargeWindowShrinksToTheLargestOfItsShapeThatFits) {
    const struct {
        const char* what;
        WindowSize wanted, usable, opened;
    } cases[] = {
        {"a large screen", {1334, 750}, {1920, 1048}, {1334, 750}},
        {"exactly the usable area", {1334, 750}, {1334, 750}, {1334, 750}},
        {"a 1366x768 laptop with a panel", {1334, 750}, {1366, 736}, {1309, 736}},
        {"a 4:3 screen: too narrow", {1334, 750}, {1024, 768}, {1024, 575}},
        {"too narrow and too low", {2436, 1125}, {1280, 720}, {1280, 591}},
        {"only too low", {1024, 768}, {1920, 700}, {933, 700}},
        {"a portrait screen", {1334, 750}, {768, 1366}, {768, 431}},
        {"no usable area known", {1334, 750}, {0, 0}, {1334, 750}},
        {"a screen too small to lay the game out on", {1334, 750}, {480, 270}, {569, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowSize opened = FitWindowSize(c.wanted, c.usable);
        EXPECT_EQ(c.opened.width, opened.width);
        EXPECT_EQ(c.opened.height, opened.height);
        if (c.usable.width > 0 && c.usable.height >= 320) {
            EXPECT_LE(opened.width, c.usable.width);
            EXPECT_LE(opened.height, c.usable.height);
        }
        // The same shape, to the pixel rounded down.
        const double shape = static_cast<double>(c.wanted.width) / c.wanted.height;
        EXPECT_LT(std::abs(opened.width - opened.height * shape), shape + 1.0);
    }
}
