#pragma once
#include "platform/GLSurface.h"

// A GL ES 1 context without any window: EGL on Mesa's surfaceless platform.
// Its drawable is colour storage of a chosen size that EAGLView puts into a
// framebuffer object; frames are read back with glReadPixels. Used by tests
// and by --headless runs.
class HeadlessSurface final : public GLSurface {
public:
    HeadlessSurface() = default;
    ~HeadlessSurface() override;
    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;

    // Creates the context with a drawable of width x height pixels and makes
    // it current. False (with a log line) when EGL or the driver cannot.
    bool Create(int width, int height);
    void Destroy();
    bool IsCreated() const { return m_context != nullptr; }

    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    bool HasSystemFramebuffer() const override { return false; }
    bool RenderbufferStorageFromDrawable() override;
    int DrawableWidth() const override { return m_width; }
    int DrawableHeight() const override { return m_height; }
    float Scale() const override { return 1.0f; }
    bool PresentRenderbuffer() override;

    // Changes the size the next framebuffer is made with.
    void Resize(int width, int height);

private:
    void* m_context = nullptr;  // EGLContext
    int m_width = 0;
    int m_height = 0;
};
