#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "engine/graphics/ImageDecoder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempBundle.h"

namespace {

TEST(ImageDecoder, PngBecomesPremultipliedRgbaWithTheTopRowFirst) {
    TempBundle bundle;
    // 2 x 2: top row red opaque, half-transparent orange; bottom row clear white, opaque blue.
    const std::vector<unsigned char> px = {255, 0,   0,   255, 200, 100, 50,  128,
                                           255, 255, 255, 0,   0,   0,   255, 255};
    ASSERT_TRUE(bundle.AddPng("a.png", 2, 2, px));
    DecodedImage image;
    ASSERT_TRUE(DecodeImageFile(bundle.Path("a.png").c_str(), &image));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    const std::vector<unsigned char> got(image.pixels, image.pixels + 16);
    const std::vector<unsigned char> want = {255, 0, 0, 255, 100, 50, 25,  128,
                                             0,   0, 0, 0,   0,   0,  255, 255};
    EXPECT_EQ(got, want);
    FreeDecodedImage(&image);
    EXPECT_EQ(image.pixels, nullptr);
}

TEST(ImageDecoder, GreyPngAndJpegBecomeOpaqueRgba) {
    TempBundle bundle;
    const unsigned char grey[4] = {0, 64, 128, 255};
    ASSERT_TRUE(stbi_write_png(bundle.Path("g.png").c_str(), 2, 2, 1, grey, 2));
    std::vector<unsigned char> rgb(16 * 16 * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i + 1] = 200;  // green
    }
    ASSERT_TRUE(stbi_write_jpg(bundle.Path("j.jpg").c_str(), 16, 16, 3, rgb.data(), 95));

    DecodedImage image;
    ASSERT_TRUE(DecodeImageFile(bundle.Path("g.png").c_str(), &image));
    EXPECT_EQ(image.pixels[4 * 2 + 0], 128);
    EXPECT_EQ(image.pixels[4 * 2 + 3], 255);
    FreeDecodedImage(&image);

    ASSERT_TRUE(DecodeImageFile(bundle.Path("j.jpg").c_str(), &image));
    EXPECT_EQ(image.width, 16);
    EXPECT_NEAR(image.pixels[1], 200, 3);
    EXPECT_NEAR(image.pixels[0], 0, 3);
    EXPECT_EQ(image.pixels[3], 255);
    FreeDecodedImage(&image);
}

TEST(ImageDecoder, BadInputFailsWithALogLineAndNoImage) {
    TempBundle bundle;
    ASSERT_TRUE(bundle.AddFile("text.png", "hello"));
    // A PNG header (with a good checksum) claiming 20000 x 10000 pixels.
    const std::string huge(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x4e"
        "\x20\x00\x00\x27\x10\x08\x06\x00\x00\x00\xf9\x24\x48\xa2",
        33);
    ASSERT_TRUE(bundle.AddFile("huge.png", huge));
    {
        LogCapture sizeLog;
        DecodedImage image;
        EXPECT_FALSE(DecodeImageFile(bundle.Path("huge.png").c_str(), &image));
        EXPECT_TRUE(sizeLog.Contains("20000x10000, too large"));
    }
    for (const char* name : {"text.png", "huge.png", "absent.png"}) {
        LogCapture log;
        DecodedImage image;
        image.width = 5;
        EXPECT_FALSE(DecodeImageFile(bundle.Path(name).c_str(), &image)) << name;
        EXPECT_EQ(image.pixels, nullptr) << name;
        EXPECT_EQ(image.width, 0) << name;
        ASSERT_EQ(log.lines.size(), 1u) << name;
        EXPECT_NE(log.lines[0].find(name), std::string::npos) << log.lines[0];
    }
    DecodedImage image;
    const unsigned char junk[3] = {1, 2, 3};
    EXPECT_FALSE(DecodeImageMemory(junk, 3, &image));
    EXPECT_FALSE(DecodeImageMemory(nullptr, 10, &image));
    EXPECT_FALSE(DecodeImageFile(nullptr, &image));
}

}  // namespace
