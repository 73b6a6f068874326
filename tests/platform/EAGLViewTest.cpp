/*
 * Tests EAGLView's framebuffer handling on headless EGL surfaces. The first setFramebuffer builds
 * the buffers at the drawable's size. layoutSubviews drops them, so the next frame rebuilds them
 * at the new size. setContext keeps them only when the context is the same one. Further tests
 * check the clear and colour state setFramebuffer leaves, that drawn pixels read back where they
 * were drawn, that nothing happens without a context, and that an incomplete framebuffer is logged
 * and kept.
 */
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"

namespace {

// Before the first setFramebuffer there are no buffers and every name is zero.
TEST(EAGLView, FirstSetFramebufferMakesCompleteBuffersOfTheDrawableSize) {
    HeadlessSurface surface;
    ASSERT_TRUE(surface.Create(320, 200));
    EAGLView view;
    view.setContext(&surface);
    EXPECT_FALSE(view.hasFramebuffer());
    EXPECT_EQ(view.getDefaultFramebuffer(), 0u);

    // The log must stay empty, so building a complete framebuffer writes no message.
    LogCapture log;
    view.setFramebuffer();
    EXPECT_TRUE(view.hasFramebuffer());
    EXPECT_NE(view.getDefaultFramebuffer(), 0u);
    EXPECT_NE(view.getColorRenderbuffer(), 0u);
    EXPECT_NE(view.getDepthBuffer(), 0u);
    EXPECT_EQ(view.getFramebufferWidth(), 320);
    EXPECT_EQ(view.getFramebufferHeight(), 200);
    EXPECT_TRUE(log.lines.empty());

    // The depth buffer attached by setFramebuffer gives 16 depth bits.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(depthBits, 16);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    view.setContext(nullptr);
}

// A red clear and a half-transparent green colour are set first. The checks then show that
// setFramebuffer replaces both: an opaque black clear, a current colour of white, and a depth
// clear value of 1.
TEST_F(HeadlessGLTest, SetFramebufferClearsToOpaqueBlackAndResetsTheColour) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(0.0f, 1.0f, 0.0f, 0.5f);
    ASSERT_EQ(gl.Pixel(10, 10), (Rgba{255, 0, 0, 255}));

    gl.view.setFramebuffer();
    EXPECT_EQ(gl.Pixel(10, 10), (Rgba{0, 0, 0, 255}));
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
    GLfloat depth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
}

// Pixel uses the same top-left origin as Setup2D. So (399, 299) is the quad's last pixel, and
// (400, 299) and (399, 300) lie just outside it.
TEST_F(HeadlessGLTest, DrawnPixelsReadBackWhereTheyWereDrawn) {
    // A red square in the top-left quarter of a y-down 2D pass.
    gl.Setup2D();
    glDisable(GL_TEXTURE_2D);
    const GLfloat quad[] = {0, 0, 400, 0, 0, 300, 400, 300};
    glColor4f(1, 0, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);

    EXPECT_EQ(gl.Pixel(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(gl.Pixel(399, 299), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(gl.Pixel(400, 299), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(gl.Pixel(399, 300), (Rgba{0, 0, 0, 255}));
    // Presenting succeeds once a framebuffer exists.
    EXPECT_TRUE(gl.view.presentFramebuffer());
}

TEST(EAGLView, LayoutSubviewsRebuildsAtTheNewSizeOnTheNextFrame) {
    HeadlessSurface surface;
    ASSERT_TRUE(surface.Create(400, 300));
    EAGLView view;
    view.setContext(&surface);
    view.setFramebuffer();
    ASSERT_EQ(view.getFramebufferWidth(), 400);

    // The buffers go at once, but the new size is taken only at the next setFramebuffer.
    view.layoutSubviews();
    EXPECT_FALSE(view.hasFramebuffer());
    EXPECT_EQ(view.getDefaultFramebuffer(), 0u);
    EXPECT_EQ(view.getColorRenderbuffer(), 0u);
    EXPECT_EQ(view.getDepthBuffer(), 0u);
    surface.Resize(200, 100);
    // Until the next frame the old size stands, for touches too.
    EXPECT_EQ(view.getFramebufferWidth(), 400);
    float x = 0, y = 0;
    // The right edge maps to 800 both before and after the resize. At 400 pixels the factor is 2,
    // so x 400 gives 800. At 200 pixels it is 4, so (200, 100) gives (800, 400).
    ASSERT_TRUE(view.convertTouch(400, 300, &x, &y));
    EXPECT_FLOAT_EQ(x, 800.0f);

    view.setFramebuffer();
    EXPECT_EQ(view.getFramebufferWidth(), 200);
    EXPECT_EQ(view.getFramebufferHeight(), 100);
    ASSERT_TRUE(view.convertTouch(200, 100, &x, &y));
    EXPECT_FLOAT_EQ(x, 800.0f);
    EXPECT_FLOAT_EQ(y, 400.0f);
    view.setContext(nullptr);
}

TEST(EAGLView, SetContextKeepsTheFramebufferForTheSameContextOnly) {
    HeadlessSurface first;
    HeadlessSurface second;
    ASSERT_TRUE(first.Create(64, 64));
    ASSERT_TRUE(second.Create(32, 16));
    EAGLView view;
    view.setContext(&first);
    view.setFramebuffer();
    const GLuint name = view.getDefaultFramebuffer();

    // Setting the same context again keeps the framebuffer and its name.
    view.setContext(&first);
    EXPECT_EQ(view.getDefaultFramebuffer(), name);
    EXPECT_TRUE(view.hasFramebuffer());

    // A different context drops the buffers and leaves no EGL context current. The next
    // setFramebuffer takes the new drawable's 32x16 size.
    view.setContext(&second);
    EXPECT_EQ(view.getContext(), &second);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_FALSE(view.hasFramebuffer());
    EXPECT_EQ(view.getDefaultFramebuffer(), 0u);
    view.setFramebuffer();
    EXPECT_EQ(view.getFramebufferWidth(), 32);
    EXPECT_EQ(view.getFramebufferHeight(), 16);
    view.setContext(nullptr);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

// With no context, the framebuffer calls change nothing, the width stays 0, and presentFramebuffer
// and convertTouch return false.
TEST(EAGLView, WithoutAContextNothingHappensAndPresentFails) {
    EAGLView view;
    view.setFramebuffer();
    view.createFramebuffer();
    view.deleteFramebuffer();
    EXPECT_FALSE(view.hasFramebuffer());
    EXPECT_EQ(view.getFramebufferWidth(), 0);
    EXPECT_FALSE(view.presentFramebuffer());
    float x = 1, y = 1;
    EXPECT_FALSE(view.convertTouch(10, 10, &x, &y));
}

// A surface whose drawable gives the colour buffer no storage.
class NoStorageSurface final : public GLSurface {
public:
    // Everything except storage, the system framebuffer and the scale is passed to a real headless
    // surface.
    HeadlessSurface real;
    bool MakeCurrent() override { return real.MakeCurrent(); }
    void ReleaseCurrent() override { real.ReleaseCurrent(); }
    bool HasSystemFramebuffer() const override { return false; }
    // Returning false leaves the colour renderbuffer without storage, so the framebuffer cannot be
    // complete.
    bool RenderbufferStorageFromDrawable() override { return false; }
    int DrawableWidth() const override { return real.DrawableWidth(); }
    int DrawableHeight() const override { return real.DrawableHeight(); }
    float Scale() const override { return 1.0f; }
    bool PresentRenderbuffer() override { return real.PresentRenderbuffer(); }
};

TEST(EAGLView, IncompleteFramebufferIsLoggedAndKept) {
    NoStorageSurface surface;
    ASSERT_TRUE(surface.real.Create(64, 64));
    EAGLView view;
    view.setContext(&surface);
    LogCapture log;
    view.setFramebuffer();
    // Exactly one line is logged, made of the fixed prefix and the status. The incomplete
    // framebuffer is kept rather than deleted.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Failed to make complete framebuffer object ", 0), 0u)
        << log.lines[0];
    EXPECT_NE(log.lines[0], "Failed to make complete framebuffer object 8cd5");
    EXPECT_TRUE(view.hasFramebuffer());
    EXPECT_NE(view.getDefaultFramebuffer(), 0u);
    view.setContext(nullptr);
}

}  // namespace
