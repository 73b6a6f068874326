/*
 * Tests Texture2D: power-of-two rounding, raw data uploads in each pixel format, textures sized
 * from a string's measure, image textures shrunk to fit 1024 with a format chosen by alpha,
 * drawing orientation, and the description string. The fixture gives each test a headless GL
 * context, and LogCapture collects the log lines that failure cases are expected to write.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <vector>

#include "engine/graphics/Texture2D.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(Texture2DRoundingTest, PowersOfTwoStayOthersGrow) {
    // Each value becomes the smallest power of two not below it; 0 stays 0, and 1025 jumps to
    // 2048.
    const unsigned cases[][2] = {{0, 0},   {1, 1},     {2, 2},       {3, 4},       {29, 32},
                                 {64, 64}, {100, 128}, {1024, 1024}, {1025, 2048}, {3000, 4096}};
    for (const auto& c : cases) {
        EXPECT_EQ(Texture2D::RoundUpToPowerOfTwo(c[0]), c[1]) << c[0];
    }
}

using Texture2DTest = HeadlessGLTest;

TEST_F(Texture2DTest, DataUploadKeepsThePreviousBindingAndSetsTheWindow) {
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    const std::vector<uint8_t> pixels(64 * 32 * 4, 255);

    Texture2D t;
    // The arguments are data, format, width, height and content size; maxS and maxT are the
    // content over the texture, 48 / 64 and 20 / 32.
    ASSERT_TRUE(t.initWithData(pixels.data(), 1, 64, 32, {48, 20}));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The upload must bind its own texture and then bind the caller's one back.
    EXPECT_EQ(GLuint(bound), other);
    EXPECT_NE(t.name(), 0u);
    EXPECT_NE(t.name(), other);
    EXPECT_EQ(t.pixelFormat(), 1);
    EXPECT_EQ(t.pixelsWide(), 64u);
    EXPECT_EQ(t.pixelsHigh(), 32u);
    EXPECT_FLOAT_EQ(t.maxS(), 48.0f / 64);
    EXPECT_FLOAT_EQ(t.maxT(), 20.0f / 32);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Texture2DTest, EveryFormatUploadsAndOthersAreRefused) {
    const std::vector<uint8_t> pixels(8 * 8 * 4, 200);
    for (int format : {1, 2, 3}) {
        Texture2D t;
        EXPECT_TRUE(t.initWithData(pixels.data(), format, 8, 8, {8, 8})) << format;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << format;
    }
    LogCapture log;
    // Only formats 1 to 3 are accepted; any other value fails, leaves name 0 and logs the message
    // checked below.
    for (int format : {0, 4, -1}) {
        Texture2D t;
        EXPECT_FALSE(t.initWithData(pixels.data(), format, 8, 8, {8, 8})) << format;
        EXPECT_EQ(t.name(), 0u);
    }
    EXPECT_TRUE(log.Contains("Invalid pixel format"));
}

TEST_F(Texture2DTest, EmptyDataHasNoWindowInsteadOfNaN) {
    Texture2D t;
    // A zero-sized texture must give 0 for maxS and maxT, not 0 / 0.
    ASSERT_TRUE(t.initWithData(nullptr, 3, 0, 0, {0, 0}));
    EXPECT_EQ(t.maxS(), 0.0f);
    EXPECT_EQ(t.maxT(), 0.0f);
}

TEST_F(Texture2DTest, StringTexturesRoundTheMeasureUp) {
    struct Case {
        Size2D measure;
        uint64_t w, h;
    };
    // The integer part of the measure is rounded up to a power of two: 100.4 gives 128, 29.8 gives
    // 32 and 40.2 gives 64. contentSize keeps the fractional width.
    const Case cases[] = {{{100.4, 29.8}, 128, 32}, {{64, 64}, 64, 64}, {{1.5, 40.2}, 1, 64}};
    for (const Case& c : cases) {
        Texture2D t;
        ASSERT_TRUE(t.initWithString("A", 1, c.measure, TextAlignment::Left, "Helvetica", 36));
        EXPECT_EQ(t.pixelFormat(), 3);
        EXPECT_EQ(t.pixelsWide(), c.w);
        EXPECT_EQ(t.pixelsHigh(), c.h);
        EXPECT_FLOAT_EQ(t.maxS(), float(c.measure.width / c.w));
        EXPECT_FLOAT_EQ(t.maxT(), float(c.measure.height / c.h));
        EXPECT_EQ(t.contentSize().width, c.measure.width);
    }
}

TEST_F(Texture2DTest, StringThatMeasuresZeroMakesNoTexture) {
    // A size below 1 in either direction, a negative one or NaN makes no texture; 0.9 counts as
    // zero.
    const Size2D sizes[] = {{0, 40}, {30, 0}, {0.9, 40}, {-5, 40}, {NAN, 40}};
    for (const Size2D& s : sizes) {
        Texture2D t;
        EXPECT_FALSE(t.initWithString("\x80", 1, s, TextAlignment::Left, "Helvetica", 36));
        EXPECT_EQ(t.name(), 0u);
    }
}

// Solid-colour image, optionally with one see-through pixel.
DecodedImage Solid(int w, int h, std::vector<unsigned char>& px, bool seeThrough) {
    // px belongs to the caller and image.pixels points into it, so px must outlive the image, and
    // reusing px for the next case replaces the last image's pixels.
    px.assign(size_t(w) * h * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 255;
        px[i + 3] = 255;
    }
    if (seeThrough) {
        // The first pixel becomes fully transparent black, the single see-through pixel that
        // switches the chosen format.
        px[3] = 0;
        px[0] = 0;
    }
    DecodedImage image;
    image.width = w;
    image.height = h;
    image.pixels = px.data();
    return image;
}

TEST_F(Texture2DTest, LargeImagesAreHalvedToFit1024) {
    struct Case {
        int w, h;
        uint64_t texW, texH;
        double contentW, contentH;
    };
    // Content halves, kept as a double, while wider than 1024: 3000 x 1500 halves twice to 750 x
    // 375, and 1025 x 10 halves once to 512.5 x 5, stored in 1024 x 8.
    const Case cases[] = {
        {3000, 1500, 1024, 512, 750, 375},
        {1024, 1024, 1024, 1024, 1024, 1024},
        {1025, 10, 1024, 8, 512.5, 5},
        {30, 20, 32, 32, 30, 20},
    };
    std::vector<unsigned char> px;
    for (const Case& c : cases) {
        const DecodedImage image = Solid(c.w, c.h, px, false);
        Texture2D t;
        ASSERT_TRUE(t.initWithImage(&image));
        EXPECT_EQ(t.pixelsWide(), c.texW) << c.w << "x" << c.h;
        EXPECT_EQ(t.pixelsHigh(), c.texH) << c.w << "x" << c.h;
        EXPECT_EQ(t.contentSize().width, c.contentW);
        EXPECT_EQ(t.contentSize().height, c.contentH);
        EXPECT_FLOAT_EQ(t.maxS(), float(c.contentW / c.texW));
    }
}

TEST_F(Texture2DTest, ImageFormatFollowsAlphaAndNullIsLogged) {
    std::vector<unsigned char> px;
    DecodedImage opaque = Solid(4, 4, px, false);
    Texture2D a;
    ASSERT_TRUE(a.initWithImage(&opaque));
    // A fully opaque image is stored as RGB565, and one transparent pixel is enough for RGBA8.
    EXPECT_EQ(a.pixelFormat(), int(PixelFormat::RGB565));
    DecodedImage clear = Solid(4, 4, px, true);
    Texture2D b;
    ASSERT_TRUE(b.initWithImage(&clear));
    EXPECT_EQ(b.pixelFormat(), int(PixelFormat::RGBA8));

    LogCapture log;
    Texture2D c;
    EXPECT_FALSE(c.initWithImage(nullptr));
    DecodedImage empty;
    // A default DecodedImage is refused like a null pointer, with the same log line.
    EXPECT_FALSE(c.initWithImage(&empty));
    EXPECT_EQ(c.name(), 0u);
    EXPECT_TRUE(log.Contains("Image is Null"));
    // An image from a file names it.
    EXPECT_FALSE(c.initWithImage(&empty, "/bundle/ad.png"));
    EXPECT_TRUE(log.Contains("Image is Null /bundle/ad.png"));
}

TEST_F(Texture2DTest, DrawShowsTheContentUprightWithYUp) {
    // Top half red, bottom half green, 30 x 20: drawn at (100, 100) it covers
    // x 85..115, y 90..110 of a y-up screen.
    std::vector<unsigned char> px(30 * 20 * 4);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            unsigned char* p = &px[(y * 30 + x) * 4];
            p[0] = y < 10 ? 255 : 0;
            p[1] = y < 10 ? 0 : 255;
            p[3] = 255;
        }
    }
    DecodedImage image;
    image.width = 30;
    image.height = 20;
    image.pixels = px.data();
    Texture2D t;
    ASSERT_TRUE(t.initWithImage(&image));

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel with y up, matching the 600-row frame that at() below assumes.
    glOrthof(0, 800, 0, 600, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // drawAtPoint centres the 30 x 20 content on the point; drawInRect puts its lower left corner
    // at (300, 100) and stretches it to 60 x 40.
    t.drawAtPoint(100, 100);
    t.drawInRect(300, 100, 60, 40);

    // Pixel rows count from the top of the framebuffer: y-up 105 is row 600 - 1 - 105.
    auto at = [&](int x, int yUp) { return gl.Pixel(x, 599 - yUp); };
    EXPECT_EQ(at(100, 106), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(100, 94), (Rgba{0, 255, 0, 255}));
    // Columns 84 and 116 lie just outside 85..115, so they must keep the black background.
    EXPECT_EQ(at(84, 100), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(at(116, 100), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(at(330, 130), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(330, 110), (Rgba{0, 255, 0, 255}));
}

TEST_F(Texture2DTest, DescriptionNamesTheTexture) {
    const std::vector<uint8_t> pixels(64 * 32, 0);
    Texture2D t;
    // Coordinates in the description are 48 / 64 = 0.75 and 8 / 32 = 0.25; the address is printed
    // as at least eight hex digits.
    ASSERT_TRUE(t.initWithData(pixels.data(), 3, 64, 32, {48, 8}));
    const std::string d = t.description();
    EXPECT_TRUE(std::regex_match(
        d, std::regex("<Texture2D = [0-9A-F]{8,} \\| Name = [0-9]+ \\| Dimensions = 64x32 \\| "
                      "Coordinates = \\(0\\.75, 0\\.25\\)>")))
        << d;
}

}  // namespace
