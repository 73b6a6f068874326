#pragma once

// A GL ES 1 context together with the drawable it shows its frames on.
// EAGLView draws through one; the window and the headless surface are the two
// kinds.
class GLSurface {
public:
    virtual ~GLSurface() = default;

    virtual bool MakeCurrent() = 0;
    // Leaves no context current on this thread.
    virtual void ReleaseCurrent() = 0;

    // True when the drawable is the window system's own framebuffer (name 0),
    // which already has its colour and depth buffers.
    virtual bool HasSystemFramebuffer() const = 0;
    // Gives the bound GL_RENDERBUFFER_OES the drawable's colour storage.
    // Only for surfaces without a system framebuffer.
    virtual bool RenderbufferStorageFromDrawable() = 0;
    // Size of the drawable in pixels.
    virtual int DrawableWidth() const = 0;
    virtual int DrawableHeight() const = 0;
    // Drawable pixels per window point (1 without a window).
    virtual float Scale() const = 0;

    // Shows the finished frame.
    virtual bool PresentRenderbuffer() = 0;
};
