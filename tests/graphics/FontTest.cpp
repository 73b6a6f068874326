/*
 * Checks Font: how GetChar splits UTF-8 byte sequences and caches one glyph texture per sequence,
 * how LayoutString places one quad per drawable character through a callback, how MeasureString
 * scales the system bold measure, and how DrawString renders and leaves GL blending. The fixture
 * collects LayoutString's callbacks into a vector, and expected positions are derived from
 * MeasureSystemBoldText at size 36. Malformed and random input must keep quads contiguous with
 * finite coordinates.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/TextRasterizer.h"
#include "tests/support/HeadlessGL.h"

namespace {

class FontTest : public HeadlessGLTest {
protected:
    Font font{"Helvetica", 36};

    // One LayoutString callback: the glyph record and the quad it was drawn at.
    struct Drawn {
        Font::Char c;
        Font::Quad q;
    };
    std::vector<Drawn> Layout(const std::string& text, int align, float x, float y, float size,
                              float maxHalfWidth) {
        std::vector<Drawn> quads;
        font.LayoutString(text, align, x, y, size, maxHalfWidth,
                          [&](const Font::Char& c, const Font::Quad& q) {
                              quads.push_back({c, q});
                          });
        return quads;
    }
    static TextExtent Bold(const std::string& text) {
        return MeasureSystemBoldText(text.data(), text.size(), 36);
    }
};

// The lead byte alone fixes how many bytes GetChar consumes: a stray continuation byte counts 1,
// 0xF8 five, 0xFC six, 0xFE and 0xFF seven. Only complete well-formed sequences get a texture; the
// rest come back with zero width and zero texture size.
TEST_F(FontTest, SequenceLengthComesFromTheLeadByte) {
    struct Case {
        const char* name;
        const char* bytes;
        int count;
        bool hasTexture;
    };
    const Case cases[] = {
        {"ASCII", "A", 1, true},
        {"two-byte", "\xC3\xA9", 2, true},
        {"three-byte", "\xE2\x82\xAC", 3, true},
        {"stray continuation", "\x80", 1, false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", 5, false},
        {"six-byte lead", "\xFC\x84\x80\x80\x80\x80", 6, false},
        {"0xFE", "\xFE", 7, false},
        {"0xFF", "\xFF", 7, false},
        {"cut off by the end", "\xE2\x82", 3, false},
    };
    for (const Case& c : cases) {
        int count = 0;
        const Font::Char glyph = font.GetChar(c.bytes, &count);
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(glyph.name != 0, c.hasTexture) << c.name;
        if (!c.hasTexture) {
            EXPECT_EQ(glyph.width, 0u) << c.name;
            EXPECT_EQ(glyph.pixelsWide, 0u) << c.name;
        } else {
            EXPECT_GE(glyph.pixelsWide, glyph.width) << c.name;
            EXPECT_GE(glyph.pixelsHigh, glyph.height) << c.name;
        }
    }
}

// After the inner scope ends none of the collected names is a texture any more, so a Font's glyph
// textures are deleted with it.
TEST_F(FontTest, GlyphTexturesLiveAsLongAsTheFont) {
    std::vector<GLuint> names;
    {
        Font other("Helvetica", 36);
        for (const char* c : {"A", "B", "\xC3\xA9"}) {
            int count = 0;
            names.push_back(other.GetChar(c, &count).name);
            ASSERT_NE(names.back(), 0u) << c;
            EXPECT_TRUE(glIsTexture(names.back())) << c;
        }
    }
    for (GLuint name : names) {
        EXPECT_FALSE(glIsTexture(name)) << name;
    }
}

TEST_F(FontTest, KeysStopAtFiveBytesAndAtTheTextsEnd) {
    int count = 0;
    // Six- and seven-byte forms share a key with the five-byte one of the same start.
    font.GetChar("\xFC\x84\x80\x80\x80\x80", &count);
    font.GetChar("\xFC\x84\x80\x80\x80\x81", &count);
    EXPECT_EQ(font.chars.size(), 1u);
    // A sequence cut off by the end is keyed by what is there.
    font.GetChar("\xE2\x82", &count);
    font.GetChar("\xE2\x82\xAC", &count);
    // The cut-off pair gets its own entry, separate from the full three-byte form, so untextured
    // sequences are cached too: one entry from above plus these two makes 3.
    EXPECT_EQ(font.chars.size(), 3u);
}

TEST_F(FontTest, RepeatedCharactersShareOneGlyph) {
    // Align -1 lays out from x, and size 38 gives scale 1, so quads are in glyph pixels.
    const auto quads = Layout("ABA", -1, 100, 100, 38, 1000);
    ASSERT_EQ(quads.size(), 3u);
    // Two entries for three characters: the second 'A' reuses the first one's glyph and texture.
    EXPECT_EQ(font.chars.size(), 2u);
    EXPECT_EQ(quads[0].q.texture, quads[2].q.texture);
    EXPECT_NE(quads[0].q.texture, quads[1].q.texture);
    // Glyphs advance by their own truncated widths; size 38 is the rasterised size.
    EXPECT_FLOAT_EQ(quads[0].q.left, 100);
    EXPECT_FLOAT_EQ(quads[1].q.left, quads[0].q.right);
    EXPECT_FLOAT_EQ(quads[2].q.left, quads[1].q.right);
    EXPECT_FLOAT_EQ(quads[0].q.right - quads[0].q.left, float(quads[0].c.width));
    // The texture window is the glyph's share of its power-of-two texture, shifted by 0.006.
    const Font::Char& a = quads[0].c;
    EXPECT_FLOAT_EQ(quads[0].q.s0, 0.006f);
    EXPECT_FLOAT_EQ(quads[0].q.s1, float(a.width) / float(a.pixelsWide) + 0.006f);
    EXPECT_FLOAT_EQ(quads[0].q.t1, float(a.height) / float(a.pixelsHigh) + 0.006f);
}

// Scale is size / 38. Align 0 centres the whole-text bold measure on x, any align of 1 or more
// (here 1 and 5) ends it at x, and -1 starts it at x.
TEST_F(FontTest, AlignmentPlacesTheWholeTextMeasure) {
    const std::string text = "Garage";
    const TextExtent m = Bold(text);
    const float scale = 21.0f / 38;
    struct Case {
        int align;
        float left;
    };
    const Case cases[] = {
        {0, float(400 - m.width * scale / 2)},
        {1, float(400 - m.width * scale)},
        {5, float(400 - m.width * scale)},
        {-1, 400},
    };
    for (const Case& c : cases) {
        const auto quads = Layout(text, c.align, 400, 300, 21, 1000);
        ASSERT_EQ(quads.size(), text.size());
        EXPECT_FLOAT_EQ(quads[0].q.left, c.left) << c.align;
        // y is the vertical centre of the whole-text measure.
        EXPECT_FLOAT_EQ(quads[0].q.top, float(300 - m.height * scale / 2)) << c.align;
        EXPECT_FLOAT_EQ(quads[0].q.bottom - quads[0].q.top, scale * quads[0].c.height);
    }
}

TEST_F(FontTest, MaxHalfWidthCapsTheScaleWithEveryAlignment) {
    const std::string text = "A rather long localized label";
    const TextExtent m = Bold(text);
    ASSERT_GT(m.width * 21 / 38 / 2, 100);  // too wide for the menu rows
    // When the scaled half width would exceed maxHalfWidth, the scale becomes maxHalfWidth /
    // (width / 2), so the text spans 200 units: centred it starts at 300, right-aligned at 200,
    // left-aligned at 400.
    const float scale = float(100 / (m.width * 0.5));
    for (int align : {0, 1, -1}) {
        const auto quads = Layout(text, align, 400, 300, 21, 100);
        ASSERT_FALSE(quads.empty());
        const float expectedLeft = align == 0 ? 300 : (align >= 1 ? 200 : 400);
        EXPECT_NEAR(quads[0].q.left, expectedLeft, 1e-3) << align;
        EXPECT_NEAR(quads[0].q.bottom - quads[0].q.top, scale * quads[0].c.height, 1e-4);
        // Truncated glyph widths make the drawn run a little shorter than 200.
        const float drawn = quads.back().q.right - quads[0].q.left;
        EXPECT_LE(drawn, 200.001f);
        // Each glyph loses less than one unit to truncation, scaled, so the run falls short by at
        // most scale x character count.
        EXPECT_GT(drawn, 200 - scale * text.size());
    }
    // A text that fits keeps size / 38.
    const auto fits = Layout("OK", 0, 400, 300, 21, 100);
    EXPECT_NEAR(fits[0].q.bottom - fits[0].q.top, 21.0f / 38 * fits[0].c.height, 1e-4);
}

// Bytes that form no drawable character produce no quad and move the pen by nothing: each quad
// starts where the previous one ended, and its texture is the one GetChar returns for the expected
// character. In "\xF8AAAAB" the 0xF8 lead takes itself and the four 'A's, leaving only 'B'.
TEST_F(FontTest, MalformedUtf8NeverMovesThePenOrDividesByZero) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<const char*> glyphs;  // characters that get a quad, in order
    };
    const Case cases[] = {
        {"stray continuation",
         "A\x80"
         "B",
         {"A", "B"}},
        {"five-byte lead swallows four bytes",
         "\xF8"
         "AAAAB",
         {"B"}},
        {"cut off at the end", "A\xE2\x82", {"A"}},
        {"only a continuation byte", "\xBF", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        const auto quads = Layout(c.text, -1, 50, 100, 38, 1000);
        ASSERT_EQ(quads.size(), c.glyphs.size()) << c.name;
        // The pen starts at the first quad's left, so the loop checks gaps between quads, not the
        // starting position.
        float pen = quads.empty() ? 0 : quads[0].q.left;
        for (size_t i = 0; i < quads.size(); ++i) {
            int n = 0;
            EXPECT_EQ(quads[i].q.texture, font.GetChar(c.glyphs[i], &n).name) << c.name;
            EXPECT_FLOAT_EQ(quads[i].q.left, pen) << c.name;
            EXPECT_TRUE(std::isfinite(quads[i].q.s1) && std::isfinite(quads[i].q.t1)) << c.name;
            pen = quads[i].q.right;
        }
    }
}

TEST_F(FontTest, ArbitraryBytesNeverBreakTheLayout) {
    // Player names arrive from peers: any bytes at all must lay out safely.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 24, '\0');
        for (char& c : text) {
            c = static_cast<char>(random() % 2 ? 0x80 + random() % 128 : random() % 128);
        }
        for (const auto& d : Layout(text, int(random() % 3) - 1, 400, 300, 21, 100)) {
            ASSERT_TRUE(std::isfinite(d.q.left) && std::isfinite(d.q.right) &&
                        std::isfinite(d.q.s1) && std::isfinite(d.q.t1));
            // A quad must never be emitted for a glyph without a texture.
            ASSERT_NE(d.q.texture, 0u);
        }
        const Font::Measure m = font.MeasureString(text, 1);
        ASSERT_GE(m.width, 0);
    }
}

// MeasureString multiplies the bold measure by the scale and truncates to int32; an empty text and
// a lone lead byte both measure 0 wide.
TEST_F(FontTest, MeasureStringScalesAndTruncatesTheBoldMeasure) {
    const TextExtent m = Bold("Store");
    for (float scale : {1.0f, 0.5f, 2.5f}) {
        const Font::Measure r = font.MeasureString("Store", scale);
        EXPECT_EQ(r.width, int32_t(m.width * scale)) << scale;
        EXPECT_EQ(r.height, int32_t(m.height * scale)) << scale;
    }
    EXPECT_EQ(font.MeasureString("", 1).width, 0);
    EXPECT_EQ(font.MeasureString("\xC3", 1).width, 0);
}

TEST_F(FontTest, DrawStringShowsTheTextInTheCurrentColourAndRestoresBlending) {
    gl.Setup2D();
    // Blending is set to (ONE, ZERO) first, so the checks below prove DrawString set (ONE,
    // ONE_MINUS_SRC_ALPHA) itself.
    glBlendFunc(GL_ONE, GL_ZERO);
    // Pure green: any red or blue in a lit pixel would mean something other than the text reached
    // the framebuffer.
    glColor4f(0, 1, 0, 1);
    const std::string text = "Hi\xC3\xA9";
    font.DrawString(text, 0, 400, 300, 38, 1000);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

    // Every lit pixel is green and lies inside the quads' span.
    const auto quads = Layout(text, 0, 400, 300, 38, 1000);
    const float left = quads.front().q.left, right = quads.back().q.right;
    const float top = quads.front().q.top, bottom = quads.front().q.bottom;
    const std::vector<uint8_t> px = gl.ReadPixels();
    int lit = 0;
    for (int y = 0; y < gl.height; ++y) {
        for (int x = 0; x < gl.width; ++x) {
            const uint8_t* p = &px[(size_t(y) * gl.width + x) * 4];
            if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
                ++lit;
                ASSERT_EQ(p[0], 0);
                ASSERT_EQ(p[2], 0);
                // One pixel of slack on each side allows for partly covered edge pixels.
                ASSERT_GE(x, left - 1);
                ASSERT_LE(x, right + 1);
                ASSERT_GE(y, top - 1);
                ASSERT_LE(y, bottom + 1);
            }
        }
    }
    // More than 100 lit pixels rules out passing with nothing drawn.
    EXPECT_GT(lit, 100);

    // An empty text draws nothing but still switches the blend function back.
    glBlendFunc(GL_ONE, GL_ZERO);
    font.DrawString("", 0, 400, 300, 38, 1000);
    glGetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(src, GL_ONE);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace
