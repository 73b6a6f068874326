#pragma once
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "platform/Screenshot.h"

// One RGBA8 pixel as read back from GL.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& p) {
    return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

// A headless GL ES 1 context drawing into a framebuffer of a chosen size,
// with the pixels read back top row first.
struct HeadlessGL {
    HeadlessSurface surface;
    EAGLView view;
    int width = 0;
    int height = 0;

    HeadlessGL() = default;
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;
    ~HeadlessGL() { view.setContext(nullptr); }

    // Creates the context and the framebuffer, makes them current, clears to
    // opaque black and sets the viewport to the whole framebuffer.
    bool Open(int w, int h) {
        if (!surface.Create(w, h)) {
            return false;
        }
        width = w;
        height = h;
        view.setContext(&surface);
        BeginFrame();
        return view.hasFramebuffer() && glGetError() == GL_NO_ERROR;
    }

    // Start of a frame: binds and clears the framebuffer, whole viewport.
    void BeginFrame() {
        view.setFramebuffer();
        glViewport(0, 0, width, height);
    }

    // The 2D pass: logical screen 800 units wide, y down, premultiplied
    // blending, textures on.
    float Setup2D() {
        const float logicalHeight = 800.0f * height / width;
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0.0f, 800.0f, logicalHeight, 0.0f, -1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        return logicalHeight;
    }

    // All pixels, row 0 = top.
    std::vector<uint8_t> ReadPixels() const {
        std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> topDown(bottomUp.size());
        const size_t row = size_t(width) * 4;
        for (int y = 0; y < height; ++y) {
            std::copy_n(&bottomUp[(height - 1 - y) * row], row, &topDown[y * row]);
        }
        return topDown;
    }

    // The pixel in column x, row y counted from the top.
    Rgba Pixel(int x, int y) const {
        uint8_t p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // Writes the framebuffer to a PNG, to look at a frame by eye.
    bool SavePng(const std::string& path) const {
        return WriteScreenshot(path.c_str(), 0, 0, width, height);
    }
};

// A test fixture with an open headless context of Width() x Height() pixels.
class HeadlessGLTest : public ::testing::Test {
protected:
    virtual int Width() const { return 800; }
    virtual int Height() const { return 600; }

    void SetUp() override { ASSERT_TRUE(gl.Open(Width(), Height())) << "no headless GL ES 1"; }

    HeadlessGL gl;
};
