#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/TextRasterizer.h"
#include "platform/FontFiles.h"

namespace {

TEST(FontFilesTest, HelveticaAndTheBoldSystemFaceAreFound) {
    const char* regular = FindFontFile("Helvetica", false);
    ASSERT_NE(regular, nullptr);
    const std::string regularPath = regular;
    const char* bold = FindFontFile("Liberation Sans", true);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(access(regularPath.c_str(), R_OK), 0);
    EXPECT_EQ(access(bold, R_OK), 0);
    EXPECT_NE(regularPath, std::string(bold));
    // Pattern syntax in a family name is taken literally and still finds a font.
    EXPECT_NE(FindFontFile("Sans:weight=0,-x\\", false), nullptr);
}

struct Measured {
    const char* name;
    std::string text;
};

TEST(MeasureSystemBoldTextTest, TextThatIsNotUtf8MeasuresZero) {
    const Measured cases[] = {
        {"empty", ""},
        {"stray continuation byte", "\x80"},
        {"continuation after a letter", "A\xBF"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80"},
        {"cut off", "A\xE2\x82"},
        {"lead without continuation", "\xC3("},
    };
    for (const Measured& c : cases) {
        const TextExtent e = MeasureSystemBoldText(c.text.data(), c.text.size(), 36);
        EXPECT_EQ(e.width, 0) << c.name;
        EXPECT_EQ(e.height, 0) << c.name;
    }
}

TEST(MeasureSystemBoldTextTest, WidthAddsUpAndHeightCountsLines) {
    const TextExtent a = MeasureSystemBoldText("A", 1, 36);
    const TextExtent aa = MeasureSystemBoldText("AA", 2, 36);
    const TextExtent twoLines = MeasureSystemBoldText("AA\nA", 4, 36);
    const TextExtent big = MeasureSystemBoldText("A", 1, 72);
    const TextExtent accented = MeasureSystemBoldText("\xC3\xA9", 2, 36);  // é
    ASSERT_GT(a.width, 10);
    // A Helvetica-metric line is a little more than the point size.
    EXPECT_GT(a.height, 36);
    EXPECT_LT(a.height, 48);
    EXPECT_DOUBLE_EQ(aa.width, 2 * a.width);
    EXPECT_DOUBLE_EQ(twoLines.width, aa.width);
    EXPECT_DOUBLE_EQ(twoLines.height, 2 * a.height);
    EXPECT_NEAR(big.width, 2 * a.width, 1e-6);
    EXPECT_GT(accented.width, 0);
}

// Coverage raster of `text` in a box, and where its ink lies.
struct Ink {
    std::vector<uint8_t> pixels;
    int w, h;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int peak = 0;

    Ink(const char* text, TextAlignment alignment, double boxW, double boxH, int w_, int h_)
        : pixels(size_t(w_) * h_, 0), w(w_), h(h_) {
        drawn = RasterizeText(text, std::strlen(text), "Helvetica", 36, alignment, boxW, boxH,
                              pixels.data(), w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int v = pixels[size_t(y) * w + x];
                if (v > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    peak = std::max(peak, v);
                }
            }
        }
    }
    bool drawn = false;
};

TEST(RasterizeTextTest, WhiteCoverageAtTheTopOfTheBox) {
    const TextExtent e = MeasureSystemBoldText("H", 1, 36);
    Ink ink("H", TextAlignment::Left, e.width, e.height, 64, 64);
    ASSERT_TRUE(ink.drawn);
    EXPECT_EQ(ink.peak, 255);
    // The whole capital is drawn, cap height (about 0.7 em) from its top near
    // the line's top to its foot on the baseline. Where its top lies depends on
    // the face fontconfig finds for Helvetica: a few pixels down in Liberation
    // Sans, the first row in Nimbus Sans, whose ascender is its cap height.
    EXPECT_LE(ink.top, 12);
    EXPECT_GE(ink.bottom - ink.top + 1, 23) << "top " << ink.top << " bottom " << ink.bottom;
    EXPECT_LE(ink.bottom - ink.top + 1, 29) << "top " << ink.top << " bottom " << ink.bottom;
    EXPECT_LT(ink.bottom, e.height);
    EXPECT_LT(ink.right, e.width + 1);
    // Nothing below the box.
    for (int y = static_cast<int>(e.height) + 1; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(ink.pixels[size_t(y) * 64 + x], 0);
        }
    }
}

TEST(RasterizeTextTest, AlignmentPlacesEachLineInTheBox) {
    struct Case {
        TextAlignment alignment;
        int minLeft, maxRight;
    };
    // An "I" is narrow: in a 240-wide box it lands in the left, middle or right fifth.
    const Case cases[] = {
        {TextAlignment::Left, 0, 48},
        {TextAlignment::Center, 96, 144},
        {TextAlignment::Right, 192, 240},
    };
    for (const Case& c : cases) {
        Ink ink("I", c.alignment, 240, 50, 256, 64);
        ASSERT_TRUE(ink.drawn);
        EXPECT_GE(ink.left, c.minLeft) << int(c.alignment);
        EXPECT_LE(ink.right, c.maxRight) << int(c.alignment);
    }
}

TEST(RasterizeTextTest, LongTextWrapsAtSpaces) {
    const TextExtent word = MeasureSystemBoldText("HH", 2, 36);
    Ink one("HH HH", TextAlignment::Left, 4 * word.width, 200, 256, 256);
    Ink two("HH HH", TextAlignment::Left, word.width + 4, 200, 256, 256);
    ASSERT_TRUE(one.drawn && two.drawn);
    EXPECT_LT(one.bottom, word.height);
    EXPECT_GT(two.bottom, word.height);
    EXPECT_LT(two.bottom, 2 * word.height);
    EXPECT_LT(two.right, word.width + 4);
}

TEST(RasterizeTextTest, InvalidTextDrawsNothing) {
    std::vector<uint8_t> pixels(64 * 64, 7);
    EXPECT_FALSE(RasterizeText("\x80", 1, "Helvetica", 36, TextAlignment::Left, 64, 64,
                               pixels.data(), 64, 64));
    EXPECT_FALSE(
        RasterizeText("", 0, "Helvetica", 36, TextAlignment::Left, 64, 64, pixels.data(), 64, 64));
    for (uint8_t v : pixels) {
        ASSERT_EQ(v, 7);
    }
}

}  // namespace
