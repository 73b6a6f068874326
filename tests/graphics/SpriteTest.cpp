/*
 * Tests cutting frames out of an atlas with SpriteFrame and placing, scaling, mirroring and
 * rotating them with SpriteBatcher on a headless framebuffer. The fixture writes a 128 x 64 atlas
 * into a temporary bundle, loads it through the texture cache and cuts three frames from it. Each
 * draw test starts a fresh frame, sets up 2D, runs one batch between Begin and End, and then reads
 * the pixels back. Expected rectangles are given in logical units and turned into inclusive pixel
 * boxes by Covers, to compare with DrawnBounds.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/TextureCache.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempBundle.h"

namespace {

TEST(SpriteFrame, SetCutsTheRectangleOutOfTheAtlas) {
    me_STexture atlas;
    atlas.Width = 1024;
    atlas.Height = 1024;
    SpriteFrame f;
    f.Set(atlas, 10, 20, 100, 50);
    EXPECT_EQ(f.w, 100);
    EXPECT_EQ(f.h, 50);
    // Corners run top left, top right, bottom left, bottom right, so u1 = (10 + 100) / 1024 and v1
    // = (20 + 50) / 1024; vertices span 0..w by 0..h from the frame's own origin, not from its
    // place in the atlas.
    const float u0 = 10.0f / 1024, v0 = 20.0f / 1024, u1 = 110.0f / 1024, v1 = 70.0f / 1024;
    const float tc[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    const float vx[8] = {0, 0, 100, 0, 0, 50, 100, 50};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.texcoords[i], tc[i]) << i;
        EXPECT_EQ(f.vertices[i], vx[i]) << i;
    }
}

// Every case has a zero atlas dimension; texture coordinates must all be 0 rather than a division
// by zero, while w, h and the far vertex still follow the requested 30 x 40.
TEST(SpriteFrame, AtlasThatFailedToLoadGivesZeroTextureCoordinates) {
    me_STexture missing;  // what the loader returns for a missing image
    for (const auto& size : {std::pair{0, 0}, std::pair{64, 0}, std::pair{0, 64}}) {
        missing.Width = size.first;
        missing.Height = size.second;
        SpriteFrame f;
        f.Set(missing, 10, 20, 30, 40);
        EXPECT_EQ(f.w, 30);
        EXPECT_EQ(f.h, 40);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(f.texcoords[i], 0.0f) << i;
        }
        EXPECT_EQ(f.vertices[6], 30.0f);
        EXPECT_EQ(f.vertices[7], 40.0f);
    }
}

// Colours of the test atlas.
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// Writes pixel `i` of an RGBA8 image.
void PutPixel(std::vector<unsigned char>& px, size_t i, Rgba c) {
    // `i` counts pixels, not bytes, so the byte offset is i * 4 and px must hold at least (i + 1)
    // * 4 bytes.
    unsigned char* p = &px[i * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Pixel rectangle, inclusive.
struct Box {
    int x0, y0, x1, y1;
    // Defaulted equality lets EXPECT_EQ compare boxes, and the operator<< below prints both sides
    // when they differ.
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "x " << b.x0 << ".." << b.x1 << ", y " << b.y0 << ".." << b.y1;
}

// Two framebuffer pixels per logical unit, so half units fall on pixel edges.
class SpriteDrawTest : public HeadlessGLTest {
protected:
    int Width() const override { return 1600; }
    int Height() const override { return 1200; }

    void SetUp() override {
        HeadlessGLTest::SetUp();
        // The cache is emptied so that ui.png is loaded again from this test's bundle.
        for (TextureCacheEntry& e : g_TextureCache) {
            e = TextureCacheEntry{};
        }
        // 128 x 64 atlas, magenta around the frames: a 60 x 48 frame at
        // (10, 8) in red, green, blue and white quarters (top left, top right,
        // bottom left, bottom right) and a white 2 x 2 frame at (100, 40).
        std::vector<unsigned char> px(128 * 64 * 4);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 128; ++x) {
                Rgba c{255, 0, 255, 255};
                // The frame spans x 10..69 and y 8..55; its quarters split at x 40 = 10 + 60 / 2
                // and y 32 = 8 + 48 / 2.
                if (x >= 10 && x < 70 && y >= 8 && y < 56) {
                    const bool right = x >= 40, bottom = y >= 32;
                    c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
                } else if (x >= 100 && x < 102 && y >= 40 && y < 42) {
                    c = kWhite;
                }
                PutPixel(px, y * 128 + x, c);
            }
        }
        ASSERT_TRUE(bundle.AddPng("ui.png", 128, 64, px));
        // A TexID of 0 means the image did not load, so every draw below would be meaningless.
        atlas = LoadTextureNamed("ui.png");
        ASSERT_NE(atlas.TexID, 0u);
        quarters.Set(atlas, 10, 8, 60, 48);
        dot.Set(atlas, 100, 40, 2, 2);
        // 45 units is odd, so a centred narrow frame has edges on half units; it starts at the
        // same corner as quarters.
        narrow.Set(atlas, 10, 8, 45, 48);
    }
    void TearDown() override {
        // Emptied again so textures from this bundle are not found by later tests.
        for (TextureCacheEntry& e : g_TextureCache) {
            e = TextureCacheEntry{};
        }
    }

    // Bounding box of everything not black, in logical units (pixel edges / 2).
    Box DrawnBounds() const {
        const std::vector<uint8_t> px = gl.ReadPixels();
        // Starts inverted, so a frame with nothing drawn keeps x1 = y1 = -1. Any pixel with
        // non-zero red, green or blue counts, and alpha is ignored.
        Box b{gl.width, gl.height, -1, -1};
        for (int y = 0; y < gl.height; ++y) {
            for (int x = 0; x < gl.width; ++x) {
                const uint8_t* p = &px[(size_t(y) * gl.width + x) * 4];
                if (p[0] || p[1] || p[2]) {
                    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x),
                         std::max(b.y1, y)};
                }
            }
        }
        return b;
    }
    // The colour at logical (x, y).
    Rgba At(float x, float y) const { return gl.Pixel(int(x * 2), int(y * 2)); }

    using DrawCall = std::function<void(SpriteBatcher&, SpriteDrawTest&)>;
    // A fresh frame with one batch from the test atlas.
    void DrawFrame(const DrawCall& draw) {
        // A fresh frame and 2D setup come before Begin, and End must follow the draws for the
        // batch to reach the framebuffer before it is read.
        gl.BeginFrame();
        gl.Setup2D();
        batcher.Begin(atlas);
        draw(batcher, *this);
        batcher.End();
    }

public:
    TempBundle bundle;
    me_STexture atlas;
    SpriteFrame quarters, dot, narrow;
    SpriteBatcher batcher;
};

// A logical rectangle from x0 to x1, y0 to y1 as the pixels it covers.
Box Covers(float x0, float y0, float x1, float y1) {
    // The right and bottom edges are exclusive, hence the -1: Covers(370, 276, 430, 324) is pixels
    // 740..859 by 552..647.
    return {int(x0 * 2), int(y0 * 2), int(x1 * 2) - 1, int(y1 * 2) - 1};
}

TEST_F(SpriteDrawTest, FramesLandOnTheirLogicalRectangles) {
    struct Case {
        const char* what;
        DrawCall draw;
        Box covers;
    };
    // Each box follows from the 60 x 48 frame: centred at (400, 300) gives 370..430; the 2 x 2 dot
    // scaled by 91 x 3 gives 182 x 6 starting at 299 and centred on 50; a quarter turn swaps it to
    // 48 x 60; scaling 2 x 1 and then turning gives 48 x 120; the 45 wide frame centred on 100
    // gives 77.5..122.5.
    const Case cases[] = {
        {"centred", [](SpriteBatcher& b, SpriteDrawTest& t) { b.Draw(t.quarters, 400, 300); },
         Covers(370, 276, 430, 324)},
        {"left-aligned",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.DrawLeft(t.quarters, 100, 300); },
         Covers(100, 276, 160, 324)},
        {"stretched bar",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.DrawLeftScaled(t.dot, 299, 50, 91, 3); },
         Covers(299, 47, 481, 53)},
        {"scaled about the centre",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.DrawScaled(t.quarters, 400, 300, 2, 0.5f); },
         Covers(340, 288, 460, 312)},
        {"mirrored in place",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.DrawScaled(t.quarters, 400, 300, -1, 1); },
         Covers(370, 276, 430, 324)},
        {"rotated a quarter turn",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.DrawRotated(t.quarters, 400, 300, 90); },
         Covers(376, 270, 424, 330)},
        {"scaled then rotated",
         [](SpriteBatcher& b, SpriteDrawTest& t) {
             b.DrawScaledRotated(t.quarters, 400, 300, 2, 1, 90);
         },
         Covers(376, 240, 424, 360)},
        {"odd width on half units",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.Draw(t.narrow, 100, 300); },
         Covers(77.5f, 276, 122.5f, 324)},
    };
    for (const Case& c : cases) {
        DrawFrame(c.draw);
        EXPECT_EQ(DrawnBounds(), c.covers) << c.what;
        // Checked per case, so a GL error is tied to the draw call that raised it.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
}

TEST_F(SpriteDrawTest, FramesStandUprightMirrorAndTurnClockwise) {
    struct Case {
        const char* what;
        DrawCall draw;
        Rgba topLeft, topRight, bottomLeft, bottomRight;  // on screen
    };
    // Rows grow downward, so red is top left when upright; a clockwise quarter turn moves red to
    // the top right and brings blue up from the bottom left.
    const Case cases[] = {
        {"upright", [](SpriteBatcher& b, SpriteDrawTest& t) { b.Draw(t.quarters, 400, 300); }, kRed,
         kGreen, kBlue, kWhite},
        {"mirrored",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.DrawScaled(t.quarters, 400, 300, -1, 1); },
         kGreen, kRed, kWhite, kBlue},
        {"upside down",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.DrawScaled(t.quarters, 400, 300, 1, -1); },
         kBlue, kWhite, kRed, kGreen},
        {"quarter turn clockwise",
         [](SpriteBatcher& b, SpriteDrawTest& t) { b.DrawRotated(t.quarters, 400, 300, 90); },
         kBlue, kRed, kWhite, kGreen},
    };
    for (const Case& c : cases) {
        DrawFrame(c.draw);
        // Samples well inside each quarter of the drawn area around (400, 300).
        EXPECT_EQ(At(390, 290), c.topLeft) << c.what;
        EXPECT_EQ(At(410, 290), c.topRight) << c.what;
        EXPECT_EQ(At(390, 310), c.bottomLeft) << c.what;
        EXPECT_EQ(At(410, 310), c.bottomRight) << c.what;
        // (300, 300) lies outside every drawn area and must stay at the black clear colour.
        EXPECT_EQ(At(300, 300), kBlack) << c.what;
    }
}

TEST_F(SpriteDrawTest, PremultipliedPixelsBlendOverTheBackground) {
    // Straight-alpha image of three 4 x 4 blocks: half-transparent red, fully
    // clear white, opaque green. Frames are cut inside the blocks so that the
    // filter never reaches a neighbour.
    const Rgba blocks[3] = {{255, 0, 0, 128}, {255, 255, 255, 0}, {0, 255, 0, 255}};
    // 12 x 4 pixels, where block x / 4 gives each pixel its colour.
    std::vector<unsigned char> px(12 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 12; ++x) {
            PutPixel(px, y * 12 + x, blocks[x / 4]);
        }
    }
    ASSERT_TRUE(bundle.AddPng("blend.png", 12, 4, px));
    const me_STexture tex = LoadTextureNamed("blend.png");
    SpriteFrame half, clear, solid;
    // Each 2 x 2 frame leaves a one-pixel margin inside its 4 x 4 block, and the scale of 10 draws
    // it 20 units wide around its point.
    half.Set(tex, 1, 1, 2, 2);
    clear.Set(tex, 5, 1, 2, 2);
    solid.Set(tex, 9, 1, 2, 2);

    gl.BeginFrame();
    gl.Setup2D();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batcher.Begin(tex);
    batcher.DrawScaled(half, 100, 100, 10, 10);
    batcher.DrawScaled(clear, 200, 100, 10, 10);
    batcher.DrawScaled(solid, 300, 100, 10, 10);
    batcher.End();

    // 128 + 0 * (127/255), 0, 255 * (127/255)
    const Rgba half_ = At(100, 100);
    // The red of 255 at alpha 128 must arrive premultiplied as 128; a straight 255 would fail. The
    // clear white must add nothing to the blue background, and the opaque green must cover it
    // fully.
    EXPECT_NEAR(half_.r, 128, 1);
    EXPECT_EQ(half_.g, 0);
    EXPECT_NEAR(half_.b, 127, 1);
    EXPECT_EQ(At(200, 100), kBlue);
    EXPECT_EQ(At(300, 100), kGreen);
}

}  // namespace
