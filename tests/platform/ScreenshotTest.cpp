/*
 * Checks that WriteScreenshot reads a region of the headless GL framebuffer and writes it as a PNG
 * whose first row is the top of the screen. The test draws two known halves, decodes the file and
 * compares the pixels. It also checks the failure paths: a missing directory, a zero-size region,
 * and a WritePng failure whose log line has its path's control bytes escaped.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "engine/graphics/ImageDecoder.h"
#include "platform/Screenshot.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempBundle.h"

namespace {

class ScreenshotTest : public HeadlessGLTest {
protected:
    // A 64x32 surface, so the halves split at row 16.
    int Width() const override { return 64; }
    int Height() const override { return 32; }
};

TEST_F(ScreenshotTest, WritesTheFramebufferTopRowFirst) {
    // Red top half, green bottom half.
    glEnable(GL_SCISSOR_TEST);
    // GL rows count from the bottom, so y 16..31 is the top half on screen and is cleared red.
    glScissor(0, 16, 64, 16);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, 64, 16);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    TempBundle dir;
    const std::string path = dir.Path("frame.png");
    ASSERT_TRUE(WriteScreenshot(path.c_str(), 0, 0, 64, 32));
    DecodedImage image;
    ASSERT_TRUE(DecodeImageFile(path.c_str(), &image));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 32);
    const unsigned char* top = image.pixels;
    // Pixel (63, 31) of the decoded image is its last RGBA pixel: 31 * 64 + 63 = 2047, times 4
    // bytes is offset 8188. With the top row written first, that row is the bottom of the screen
    // and must be green.
    const unsigned char* bottom = image.pixels + (31 * 64 + 63) * 4;
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[1], 255);
    FreeDecodedImage(&image);

    EXPECT_FALSE(WriteScreenshot("/nonexistent-dir/frame.png", 0, 0, 64, 32));
    // A width of zero is refused even though the path is writable.
    EXPECT_FALSE(WriteScreenshot(path.c_str(), 0, 0, 0, 32));
}

// A shot's path may come from a script: a write that fails names it without
// letting its control characters act on the terminal.
TEST(Screenshot, AFailedWriteNamesItsPathWithItsControlCharactersEscaped) {
    LogCapture log;
    const unsigned char pixel[4] = {1, 2, 3, 4};
    // The ESC in the path must show in the log as the text \x1b, never as the raw byte.
    EXPECT_FALSE(WritePng("/nonexistent-directory/\x1b[2J.png", 1, 1, pixel));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].find('\x1b'), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("/nonexistent-directory/\\x1b[2J.png"), std::string::npos)
        << log.lines[0];
}

}  // namespace
