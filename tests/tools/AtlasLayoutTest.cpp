/*
 * Checks the atlas frame tables. Every badge, button, ui, background, flag, hud and glyph frame
 * must have positive size and fit its atlas. A sample of frames must equal rectangles worked out
 * by hand. Glyph boxes must follow the edge table with a fixed gap. HudAtlas chooses the atlas for
 * each hud index, so each hud frame is checked against the atlas it picks.
 */
#include <gtest/gtest.h>

#include "engine/graphics/AtlasLayout.h"

using namespace atlas;

namespace {

// Names the table, index, rectangle and atlas file, so a failing entry can be found directly.
void ExpectInside(const AtlasRect& r, AtlasId id, const char* what, int index) {
    const AtlasInfo& a = Info(id);
    EXPECT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= a.width &&
                r.y + r.h <= a.height)
        << what << "[" << index << "] (" << r.x << ", " << r.y << ") " << r.w << "x" << r.h
        << " lies outside " << a.file;
}

// Compares all four fields. Defined here only so the cases below can be checked with EXPECT_TRUE.
bool operator==(const AtlasRect& a, const AtlasRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

TEST(AtlasLayout, EveryFrameLiesInsideItsAtlas) {
    for (int i = 0; i < kBadgeCount; ++i)
        ExpectInside(badgeFrames[i], badgeAtlas, "badge", i);
    for (int i = 0; i < kButtonCount; ++i)
        ExpectInside(buttonFrames[i], buttonAtlas, "button", i);
    for (int i = 0; i < kUiFrameCount; ++i)
        ExpectInside(uiFrames[i], uiAtlas, "ui", i);
    ExpectInside(backgroundFrame, backgroundAtlas, "background", 0);
    // With the texel of background around it that filtering reads.
    ExpectInside({creditsBoardFrame.x - 1, creditsBoardFrame.y - 1, creditsBoardFrame.w + 2,
                  creditsBoardFrame.h + 2},
                 backgroundAtlas, "credits board", 0);
    for (int i = 0; i < kFlagCount; ++i)
        ExpectInside(flagFrames[i], flagAtlas, "flag", i);
    for (int i = 0; i < kHudFrameCount; ++i)
        ExpectInside(hudFrames[i], HudAtlas(i), "hud", i);
    for (int i = 0; i < kGlyphCount; ++i) {
        ExpectInside(GlyphFrame(uiFontRows, i), uiFontRows.atlas, "ui glyph", i);
        ExpectInside(GlyphFrame(menuFontRows, i), menuFontRows.atlas, "menu glyph", i);
    }
}

TEST(AtlasLayout, FramesComputedFromTheirRules) {
    struct Case {
        AtlasRect got, want;
    };
    // Flags are 48×36 on a 55 by 45 pitch from (10, 10), 18 to a row. Index 17 sits at x 10+17×55
    // = 945, 18 starts row 2 at y 55, and 236 is row 13, column 2: (120, 595). Hud frames 21 to 29
    // step by 80 both ways.
    const Case cases[] = {
        {flagFrames[0], {10, 10, 48, 36}},        {flagFrames[17], {945, 10, 48, 36}},
        {flagFrames[18], {10, 55, 48, 36}},       {flagFrames[236], {120, 595, 48, 36}},
        {badgeFrames[0], {670, 225, 104, 104}},   {badgeFrames[6], {10, 225, 104, 104}},
        {hudFrames[21], {415, 585, 74, 74}},      {hudFrames[24], {655, 585, 74, 74}},
        {hudFrames[25], {415, 665, 74, 74}},      {hudFrames[29], {415, 745, 74, 74}},
        {buttonFrames[30], {705, 820, 134, 108}}, {buttonFrames[35], {5, 820, 134, 108}},
        {buttonFrames[47], {5, 55, 84, 74}},      {buttonFrames[52], {455, 55, 84, 74}},
        {hudFrames[4], {10, 310, 146, 150}},      {hudFrames[6], {350, 310, 146, 150}},
        {hudFrames[37], {77, 0, 25, 27}},         {hudFrames[44], {152, 27, 25, 27}},
        {hudFrames[11], {90, 210, 34, 24}},       {hudFrames[14], {300, 210, 34, 24}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.got == c.want)
            << "(" << c.got.x << ", " << c.got.y << ") " << c.got.w << "x" << c.got.h;
    }
    // Indices 53 and 54 sit on either side of HudAtlas's switch from Ui to World.
    EXPECT_EQ(HudAtlas(54), AtlasId::World);
    EXPECT_EQ(HudAtlas(53), AtlasId::Ui);
}

TEST(AtlasLayout, GlyphBoxesFollowTheEdgeTable) {
    struct Case {
        char code;
        int x, y, w;
    };
    // Row 1 holds '!'..'P', row 2 'Q'..'~'; width = next edge - edge - 5.
    const Case cases[] = {{'!', 12, 514, 8},   {'0', 271, 514, 18}, {'1', 294, 514, 17},
                          {'A', 627, 514, 19}, {'M', 887, 514, 23}, {'P', 963, 514, 16},
                          {'Q', 10, 546, 20},  {'m', 562, 546, 24}, {'|', 846, 546, 6},
                          {'~', 872, 546, 16}};
    for (const Case& c : cases) {
        // Both fonts share x and width for each glyph. Only the row y differs: 514 or 546 for ui,
        // 147 or 179 for menu. Ui glyphs are all 30 high.
        const AtlasRect r = GlyphFrame(uiFontRows, c.code - kFirstGlyph);
        EXPECT_EQ(r.x, c.x) << c.code;
        EXPECT_EQ(r.y, c.y) << c.code;
        EXPECT_EQ(r.w, c.w) << c.code;
        EXPECT_EQ(r.h, 30) << c.code;
        const AtlasRect m = GlyphFrame(menuFontRows, c.code - kFirstGlyph);
        EXPECT_EQ(m.x, c.x) << c.code;
        EXPECT_EQ(m.y, c.y == 514 ? 147 : 179) << c.code;
        EXPECT_EQ(m.w, c.w) << c.code;
    }
    // Glyphs of a row never overlap and keep the 5-pixel gap.
    for (int i = 0; i + 1 < kGlyphCount; ++i) {
        // The last glyph of row 1 and the first of row 2 lie on different rows, so the gap rule
        // does not join them.
        if (i + 1 == kRow1Glyphs)
            continue;
        const AtlasRect a = GlyphFrame(uiFontRows, i), b = GlyphFrame(uiFontRows, i + 1);
        // With '0' at 271 and 18 wide, '1' starts at 271+18+5 = 294, matching its case above.
        EXPECT_EQ(a.x + a.w + kGlyphGap, b.x) << i;
    }
}
