/*
 * Opens a real 320x200 window surface and attaches an EAGLView to it. It then checks that the view
 * draws into the window's framebuffer 0 with an ES 1.x context and a depth buffer, that its size
 * matches the drawable, and that its touch ratio is scale times 800. Without a display it asks SDL
 * for the offscreen driver, and skips the test if no window can be made.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/EAGLView.h"
#include "platform/WindowSurface.h"

namespace {

TEST(WindowSurface, ViewDrawsIntoTheWindowsOwnFramebuffer) {
    // Without a display, SDL's offscreen driver, asked for by name, still
    // makes real EGL windows.
    const bool display = getenv("DISPLAY") || getenv("WAYLAND_DISPLAY");
    if (!display) {
        // The final 0 keeps any SDL_VIDEODRIVER already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    WindowSurface surface;
    if (!surface.Create("test", 320, 200)) {
        // With a display present, a window that fails to open is a failure, not a skip.
        ASSERT_FALSE(display) << "a display but no window";
        GTEST_SKIP() << "no window system to open a window on";
    }
    EAGLView view(surface.Scale());
    view.setContext(&surface);
    view.setFramebuffer();
    EXPECT_TRUE(view.hasFramebuffer());
    EXPECT_EQ(view.getDefaultFramebuffer(), 0u);
    EXPECT_EQ(view.getFramebufferWidth(), surface.DrawableWidth());
    EXPECT_EQ(view.getFramebufferHeight(), surface.DrawableHeight());
    EXPECT_GE(view.getFramebufferWidth(), 320);
    EXPECT_FLOAT_EQ(view.getTouchRatio(), surface.Scale() * 800.0f);

    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("OpenGL ES-CM 1."), std::string::npos) << version;

    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // One pixel read back after clearing to red shows that the clear reached the framebuffer the
    // view bound.
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);

    // The right edge of the window is x = 800.
    float x = 0, y = 0;
    // Drawable width and touch ratio both grow with the scale, so 320 maps to 320 * 800 / 320 =
    // 800 and 200 to 200 * 800 / 320 = 500 at any scale.
    ASSERT_TRUE(view.convertTouch(320, 200, &x, &y));
    EXPECT_FLOAT_EQ(x, 800.0f);
    EXPECT_FLOAT_EQ(y, 500.0f);
    EXPECT_TRUE(view.presentFramebuffer());
    // Detaches the surface from the view before either is destroyed.
    view.setContext(nullptr);
}

}  // namespace
