#pragma once
#include "platform/GLSurface.h"

struct SDL_Window;

// An SDL2 window of fixed size with a GL ES 1.1 context (RGBA8 colour,
// 16-bit depth). Its drawable is the window's own framebuffer; a frame is
// shown by swapping.
class WindowSurface final : public GLSurface {
public:
    WindowSurface() = default;
    ~WindowSurface() override;
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    // Opens the window (size in window points), creates the context and makes
    // it current. False, with a log line, when there is no display or no GL
    // ES 1 driver. With `fitToScreen`, a size larger than the screen's usable
    // area becomes the largest of the same shape that fits (logged).
    bool Create(const char* title, int width, int height, bool fitToScreen = false);
    void Destroy();
    bool IsCreated() const { return m_context != nullptr; }
    SDL_Window* Window() const { return m_window; }

    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    bool HasSystemFramebuffer() const override { return true; }
    bool RenderbufferStorageFromDrawable() override { return false; }
    int DrawableWidth() const override;
    int DrawableHeight() const override;
    float Scale() const override;
    bool PresentRenderbuffer() override;

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;  // SDL_GLContext
    bool m_bVideoStarted = false;
};
