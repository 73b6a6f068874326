#pragma once
#include <GLES/gl.h>

#include <cstdint>

#include "platform/GLSurface.h"

// The touches of one input event, in window points (origin top left), in the
// order the system lists them.
struct TouchSet {
    static constexpr int kMaxTouches = 10;
    int touchCount = 0;
    double locationX[kMaxTouches] = {};
    double locationY[kMaxTouches] = {};

    int count() const { return touchCount; }
    // False when the set is full.
    bool add(double x, double y);
};

// The one drawing surface of the game. It owns the framebuffer every frame is
// drawn into (colour from the surface's drawable, 16-bit depth of the same
// size), binds and clears it at the start of a frame and presents it at the
// end. The framebuffer is made lazily by the first setFramebuffer after any
// deletion, at the drawable's size of that moment.
//
// On a window the drawable is the window's own framebuffer (name 0, with the
// depth buffer the window was created with), so no framebuffer object is
// made and the three GL names stay 0.
class EAGLView {
public:
    // screenScale: drawable pixels per window point.
    explicit EAGLView(float screenScale = 1.0f);
    ~EAGLView();
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    // The view does not own the context; its owner keeps it alive while set.
    void setContext(GLSurface* newContext);
    GLSurface* getContext() const { return context; }

    void createFramebuffer();
    void deleteFramebuffer();
    void setFramebuffer();
    bool presentFramebuffer();
    int getFramebufferWidth() const { return framebufferWidth; }
    int getFramebufferHeight() const { return framebufferHeight; }
    // The drawable changed size: the next setFramebuffer makes a new one.
    void layoutSubviews();

    // A touch location in window points to logical units (800 wide). False
    // when no framebuffer has been made yet.
    bool convertTouch(double locationX, double locationY, float* x, float* y) const;

    // Each touch of the set goes to the control table in logical units.
    void touchesBegan(const TouchSet& touches);
    void touchesMoved(const TouchSet& touches);
    void touchesEnded(const TouchSet& touches);
    // The system took the touches away (a gesture, the window lost them):
    // they release their controls without a click.
    void touchesCancelled(const TouchSet& touches);

    float getTouchRatio() const { return fTouchRatio; }
    GLuint getDefaultFramebuffer() const { return defaultFramebuffer; }
    GLuint getColorRenderbuffer() const { return colorRenderbuffer; }
    GLuint getDepthBuffer() const { return depthBuffer; }
    bool hasFramebuffer() const { return m_bHasFramebuffer; }

private:
    float fTouchRatio;
    GLSurface* context = nullptr;
    GLuint defaultFramebuffer = 0;
    GLuint colorRenderbuffer = 0;
    int32_t framebufferWidth = 0;
    int32_t framebufferHeight = 0;
    GLuint depthBuffer = 0;
    // Also true for a window's own framebuffer, whose name is 0.
    bool m_bHasFramebuffer = false;
};
