/*
 * Checks the two bitmap fonts against a synthetic atlas in which every glyph rectangle of both
 * fonts is filled with a colour that encodes its index and its font. SetUp uploads that
 * 1024-square atlas with nearest filtering and initialises UiFont and MenuFont from the same
 * texture. Each drawing test renders through a SpriteBatcher, reads back one framebuffer row and
 * turns it into runs of equal colour in logical units. Comparing those runs with expected glyph
 * codes and edges pins down advances, alignment, scaling and vertical centring.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/AtlasLayout.h"
#include "engine/graphics/MenuFont.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/UiFont.h"
#include "tests/support/HeadlessGL.h"

namespace {

// Glyph i is painted in a colour of its own: red 10 + 2i, green 200 on the
// ui rows and 100 on the menu rows, so every drawn run of pixels tells which
// glyph of which font it shows.
constexpr uint8_t kUiGreen = 200;
constexpr uint8_t kMenuGreen = 100;

// One maximal stretch of identically coloured pixels in a row; the defaulted equality lets whole
// vectors of runs be compared with EXPECT_EQ.
struct GlyphRun {
    int glyph;          // character code, or -1 for a colour no glyph has
    float left, right;  // logical units
    bool operator==(const GlyphRun&) const = default;
};

std::ostream& operator<<(std::ostream& os, const GlyphRun& r) {
    return os << "{" << r.glyph << ", " << r.left << ", " << r.right << "}";
}

// Draws on a 1600 x 1200 framebuffer, two pixels per logical unit, so that
// half-unit edges fall on pixel edges.
class BitmapFontTest : public HeadlessGLTest {
protected:
    int Width() const override { return 1600; }
    int Height() const override { return 1200; }

    me_STexture atlasTexture;
    UiFont ui;
    MenuFont menu;
    SpriteBatcher batcher;

    void SetUp() override {
        HeadlessGLTest::SetUp();
        const int size = 1024;
        std::vector<uint8_t> px(size_t(size) * size * 4, 0);
        auto paint = [&](const atlas::FontRows& rows, uint8_t green) {
            for (int i = 0; i < atlas::kGlyphCount; ++i) {
                const AtlasRect r = atlas::GlyphFrame(rows, i);
                for (int y = r.y; y < r.y + r.h; ++y) {
                    for (int x = r.x; x < r.x + r.w; ++x) {
                        uint8_t* p = &px[(size_t(y) * size + x) * 4];
                        // Red steps by 2 per glyph so RowRuns can recover the index as (red - 10)
                        // / 2; glyph 5, for example, is red 20.
                        p[0] = uint8_t(10 + 2 * i);
                        p[1] = green;
                        p[2] = 50;
                        p[3] = 255;
                    }
                }
            }
        };
        paint(atlas::uiFontRows, kUiGreen);
        paint(atlas::menuFontRows, kMenuGreen);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Nearest filtering keeps sampled colours exact, so a drawn pixel has one glyph's colour
        // and never a blend of neighbouring glyphs or of the zero-filled surround.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     px.data());
        atlasTexture.Width = size;
        atlasTexture.Height = size;
        atlasTexture.TexID = name;
        ui.Init(atlasTexture);
        menu.Init(atlasTexture);
    }

    // Draws, then reads the glyph runs of the pixel row at logical y.
    std::vector<GlyphRun> Runs(const std::function<void()>& draw, float y, uint8_t green) {
        gl.BeginFrame();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.Setup2D();
        batcher.Begin(atlasTexture);
        draw();
        batcher.End();
        // Logical y is doubled to a framebuffer row, so y 50 reads row 100.
        return RowRuns(int(y * 2), green);
    }

    // Scans one row left to right and emits a run whenever the colour changes after a non-black
    // pixel; opaque black is background and starts no run. Pixel edges are halved, so a run over
    // pixels 200 to 234 becomes left 100, right 117.
    std::vector<GlyphRun> RowRuns(int row, uint8_t green) {
        const std::vector<uint8_t> px = gl.ReadPixels();
        std::vector<GlyphRun> runs;
        int start = -1;
        Rgba colour{};
        // The loop goes one step past the last column, and that step sees opaque black, so a run
        // reaching the right edge is still closed and pushed.
        for (int x = 0; x <= gl.width; ++x) {
            Rgba p{0, 0, 0, 255};
            if (x < gl.width) {
                const uint8_t* q = &px[(size_t(row) * gl.width + x) * 4];
                p = {q[0], q[1], q[2], q[3]};
            }
            // Closing comes before opening: glyphs drawn edge to edge have no black between them,
            // so the colour change alone ends one run and starts the next in the same step.
            if (start >= 0 && !(p == colour)) {
                // Only this font's green and the shared blue decode to a glyph; anything else,
                // including the other font's rows, becomes glyph -1 and shows up as a mismatch.
                const bool known = colour.g == green && colour.b == 50 && colour.r >= 10;
                runs.push_back({known ? atlas::kFirstGlyph + (colour.r - 10) / 2 : -1, start / 2.0f,
                                x / 2.0f});
                start = -1;
            }
            if (start < 0 && !(p == Rgba{0, 0, 0, 255})) {
                start = x;
                colour = p;
            }
        }
        return runs;
    }
};

// Tables are indexed by character minus 33, every frame is 30 pixels high, and frame texture
// coordinates are pixel positions divided by the atlas size 1024.
TEST_F(BitmapFontTest, GlyphTableMatchesTheAtlasRows) {
    struct Case {
        char c;
        float width;
    };
    // Row 1 starts with !, row 2 with Q; the width is also the advance.
    const Case cases[] = {{'!', 8},  {'0', 18}, {'1', 17}, {'M', 23}, {'P', 16},
                          {'Q', 20}, {'m', 24}, {'|', 6},  {'~', 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(ui.widths[c.c - 33], c.width) << c.c;
        EXPECT_EQ(ui.frames[c.c - 33].w, int(c.width)) << c.c;
        EXPECT_EQ(ui.frames[c.c - 33].h, 30) << c.c;
        EXPECT_EQ(menu.widths[c.c - 33], c.width) << c.c;
    }
    // Frame texture coordinates: '0' at (271, 514) of ui.png, (271, 147) of menu.png; 'Q' at x 10.
    EXPECT_FLOAT_EQ(ui.frames['0' - 33].texcoords[0], 271.0f / 1024);
    EXPECT_FLOAT_EQ(ui.frames['0' - 33].texcoords[1], 514.0f / 1024);
    EXPECT_FLOAT_EQ(menu.frames['0' - 33].texcoords[1], 147.0f / 1024);
    EXPECT_FLOAT_EQ(ui.frames['Q' - 33].texcoords[0], 10.0f / 1024);
    EXPECT_FLOAT_EQ(ui.frames['Q' - 33].texcoords[1], 546.0f / 1024);
    EXPECT_FLOAT_EQ(menu.frames['~' - 33].texcoords[7], (179.0f + 30) / 1024);
    // Blank, tab, a UTF-8 lead byte and DEL have no glyph and all advance by 12.
    EXPECT_EQ(ui.Advance(' '), 12);
    EXPECT_EQ(ui.Advance('\t'), 12);
    EXPECT_EQ(ui.Advance(0xC3), 12);
    EXPECT_EQ(ui.Advance(127), 12);
}

// Draw advances by each glyph's width: "10" at 100 puts '1' (width 17) over 100 to 117 and '0'
// (width 18) over 117 to 135. Blanks, tabs and each byte of a UTF-8 sequence advance 12 without
// drawing, so in the tab case '0' starts at 117 + 3 x 12 = 153.
TEST_F(BitmapFontTest, UiFontPlacesEveryGlyph) {
    struct Case {
        const char* name;
        std::function<void(UiFont&, SpriteBatcher&)> draw;
        std::vector<GlyphRun> runs;
    };
    const Case cases[] = {
        {"Draw",
         [](UiFont& f, SpriteBatcher& b) { f.Draw(b, "10", 100, 50); },
         {{'1', 100, 117}, {'0', 117, 135}}},
        {"Draw with a blank",
         [](UiFont& f, SpriteBatcher& b) { f.Draw(b, "A B", 100, 50); },
         {{'A', 100, 119}, {'B', 131, 148}}},
        {"Draw with a tab and UTF-8",
         [](UiFont& f, SpriteBatcher& b) {
             f.Draw(b,
                    "1\t\xC3\xA9"
                    "0",
                    100, 50);
         },
         {{'1', 100, 117}, {'0', 153, 171}}},
        {"DrawRight",
         [](UiFont& f, SpriteBatcher& b) { f.DrawRight(b, "10", 200, 50); },
         {{'1', 165, 182}, {'0', 182, 200}}},
        {"DrawCentered",
         [](UiFont& f, SpriteBatcher& b) { f.DrawCentered(b, "10", 400, 50); },
         {{'1', 384.5f, 401.5f}, {'0', 401.5f, 419.5f}}},
        {"DrawCentered with a blank",
         [](UiFont& f, SpriteBatcher& b) { f.DrawCentered(b, "1 ", 400, 50); },
         {{'1', 387.5f, 404.5f}}},
        {"DrawScaled",
         [](UiFont& f, SpriteBatcher& b) { f.DrawScaled(b, "1 0", 100, 50, 1.5f); },
         {{'1', 100, 125.5f}, {'0', 143.5f, 170.5f}}},
        {"DrawCenteredScaled",
         [](UiFont& f, SpriteBatcher& b) { f.DrawCenteredScaled(b, "10", 400, 50, 2); },
         {{'1', 369, 403}, {'0', 403, 439}}},
        {"DrawRightScaled",
         [](UiFont& f, SpriteBatcher& b) { f.DrawRightScaled(b, "10 ", 300, 50, 2); },
         {{'1', 206, 240}, {'0', 240, 276}}},
    };
    // "10" advances 35, so DrawRight at 200 starts at 165; DrawCentered's pinned edge 384.5 lies
    // two units right of 400 - 35 / 2, and DrawCenteredScaled at scale 2 shows that shift doubled
    // (369, not 365). "10 " at scale 2 is 94 wide, so DrawRightScaled at 300 starts at 206: the
    // trailing blank counts.
    for (const Case& c : cases) {
        EXPECT_EQ(Runs([&] { c.draw(ui, batcher); }, 50, kUiGreen), c.runs) << c.name;
    }
}

// The menu font's glyphs come from its own rows, told apart by green 100; at scale 0.5 the 6-wide
// '|' spans 3 units and ends on the right edge at 300.
TEST_F(BitmapFontTest, MenuFontUsesItsOwnRows) {
    struct Case {
        const char* name;
        std::function<void(MenuFont&, SpriteBatcher&)> draw;
        std::vector<GlyphRun> runs;
    };
    const Case cases[] = {
        {"Draw",
         [](MenuFont& f, SpriteBatcher& b) { f.Draw(b, "Qm", 100, 50); },
         {{'Q', 100, 120}, {'m', 120, 144}}},
        {"DrawCentered",
         [](MenuFont& f, SpriteBatcher& b) { f.DrawCentered(b, "10", 400, 50); },
         {{'1', 384.5f, 401.5f}, {'0', 401.5f, 419.5f}}},
        {"DrawRightScaled",
         [](MenuFont& f, SpriteBatcher& b) { f.DrawRightScaled(b, "|", 300, 50, 0.5f); },
         {{'|', 297, 300}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Runs([&] { c.draw(menu, batcher); }, 50, kMenuGreen), c.runs) << c.name;
    }
}

// A '0' drawn at y 100 must cover exactly 30 x scale units centred on y: the first and last
// covered rows hold one run each and the rows just outside hold none.
TEST_F(BitmapFontTest, GlyphsAreCentredOnYAndThirtyUnitsHighTimesScale) {
    struct Case {
        float scale;
        float halfHeight;
    };
    for (const Case c : {Case{1, 15}, Case{2, 30}, Case{0.5f, 7.5f}}) {
        Runs([&] { ui.DrawScaled(batcher, "0", 100, 100, c.scale); }, 100, kUiGreen);
        const int top = int((100 - c.halfHeight) * 2);
        const int bottom = int((100 + c.halfHeight) * 2);
        EXPECT_EQ(RowRuns(top, kUiGreen).size(), 1u) << c.scale;
        EXPECT_EQ(RowRuns(bottom - 1, kUiGreen).size(), 1u) << c.scale;
        EXPECT_TRUE(RowRuns(top - 1, kUiGreen).empty()) << c.scale;
        EXPECT_TRUE(RowRuns(bottom, kUiGreen).empty()) << c.scale;
    }
}

// Every draw method of both fonts is called in one frame with an empty string and then with a null
// pointer; nothing may be drawn and the null case must not crash.
TEST_F(BitmapFontTest, EmptyOrNullTextDrawsNothing) {
    for (const char* text : {"", static_cast<const char*>(nullptr)}) {
        const auto none = [&] {
            ui.Draw(batcher, text, 100, 50);
            ui.DrawRight(batcher, text, 200, 50);
            ui.DrawCentered(batcher, text, 300, 50);
            ui.DrawScaled(batcher, text, 400, 50, 2);
            ui.DrawCenteredScaled(batcher, text, 500, 50, 2);
            ui.DrawRightScaled(batcher, text, 600, 50, 2);
            menu.Draw(batcher, text, 100, 50);
            menu.DrawRightScaled(batcher, text, 600, 50, 2);
        };
        EXPECT_TRUE(Runs(none, 50, kUiGreen).empty());
    }
    // Bytes that are no glyph draw nothing either.
    EXPECT_TRUE(Runs([&] { ui.Draw(batcher, " \t\x7f\x80\xff", 100, 50); }, 50, kUiGreen).empty());
}

}  // namespace
