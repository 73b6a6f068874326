#include "platform/WindowSurface.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/system/Log.h"
#include "platform/Allocator.h"
#include "platform/WindowFit.h"

namespace {

// SDL's video drivers that show nothing: it falls back to them when there is
// no display at all.
bool ShowsNothing(const char* driver) {
    for (const char* unseen : {"offscreen", "dummy", "evdev"}) {
        if (strcmp(driver, unseen) == 0) {
            return true;
        }
    }
    return false;
}

// Whether SDL_VIDEODRIVER (a comma-separated list) names the driver.
bool Requested(const char* driver) {
    const char* list = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (list == nullptr) {
        return false;
    }
    const std::string names = std::string(",") + list + ",";
    return names.find(std::string(",") + driver + ",") != std::string::npos;
}

// Why there is no window to be had: no display named at all, or the one named
// could not be opened. `detail` is SDL's reason, when it gave one.
void LogNoDisplay(const std::string& detail) {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            named += (named.empty() ? "" : " or ") + std::string(variable) + "=" + value;
        }
    }
    const std::string reason = detail.empty() ? std::string() : " (" + detail + ")";
    if (named.empty()) {
        sys::Log(
            "No display for a window: neither DISPLAY nor WAYLAND_DISPLAY is set%s; "
            "--headless plays without one",
            reason.c_str());
    } else {
        sys::Log(
            "No display for a window: the display %s could not be opened%s; is its server "
            "running? --headless plays without one",
            named.c_str(), reason.c_str());
    }
}

// More than a title bar and borders take.
constexpr int kFrameAllowance = 64;
// How long a window manager may take to frame a new window.
constexpr Uint32 kFrameWaitMs = 500;

}  // namespace

WindowSurface::~WindowSurface() {
    Destroy();
}

bool WindowSurface::Create(const char* title, int width, int height, bool fitToScreen) {
    sys::TuneAllocator();
    Destroy();
    // GL ES 1 contexts come from EGL, as on the headless path.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // A driver asked for by name failed on its own terms.
        if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) {
            sys::Log("No display for a window: %s", SDL_GetError());
        } else {
            LogNoDisplay(SDL_GetError());
        }
        return false;
    }
    m_bVideoStarted = true;
    // A window on a driver that shows nothing would be a game nobody sees;
    // only a caller that asks for such a driver by name gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (ShowsNothing(driver) && !Requested(driver))) {
        LogNoDisplay(driver != nullptr
                         ? std::string("SDL found only its ") + driver + " video driver"
                         : std::string());
        Destroy();
        return false;
    }
    const WindowSize wanted{width, height};
    SDL_Rect usable{};
    const bool fit = fitToScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0;
    if (fit) {
        const WindowSize fitted = FitWindowSize(wanted, {usable.w, usable.h});
        width = fitted.width;
        height = fitted.height;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
        sys::Log("Cannot open a %dx%d window: %s", width, height, SDL_GetError());
        Destroy();
        return false;
    }
    if (fit) {
        // The usable area must hold the window's frame (title bar, borders)
        // too, which the window manager tells only once the window is shown.
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        const auto frame = [&] {
            return SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) == 0 &&
                   top + left + bottom + right > 0;
        };
        // Only where a frame could matter: the manager frames the window a
        // moment after it is shown, and without a manager nothing ever comes.
        if (wanted.width + kFrameAllowance > usable.w ||
            wanted.height + kFrameAllowance > usable.h) {
            const Uint32 start = SDL_GetTicks();
            while (!frame() && SDL_GetTicks() - start < kFrameWaitMs) {
                SDL_PumpEvents();
                SDL_Delay(5);
            }
        }
        if (!frame()) {
            top = left = bottom = right = 0;
        }
        const WindowSize fitted =
            FitWindowSize(wanted, {usable.w - left - right, usable.h - top - bottom});
        if (fitted != WindowSize{width, height}) {
            width = fitted.width;
            height = fitted.height;
            SDL_SetWindowSize(m_window, width, height);
            SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        if (fitted != wanted) {
            sys::Log(
                "window: %dx%d does not fit the screen's usable %dx%d with its frame; opening "
                "it at %dx%d (--size WxH keeps a size as given)",
                wanted.width, wanted.height, usable.w, usable.h, fitted.width, fitted.height);
        }
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        sys::Log("Failed to create ES context: %s", SDL_GetError());
        Destroy();
        return false;
    }
    if (!MakeCurrent()) {
        sys::Log("Failed to set ES context current");
        Destroy();
        return false;
    }
    // One frame per display refresh.
    SDL_GL_SetSwapInterval(1);
    return true;
}

void WindowSurface::Destroy() {
    if (m_context) {
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        m_context = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_bVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_bVideoStarted = false;
    }
}

bool WindowSurface::MakeCurrent() {
    if (!m_context) {
        return false;
    }
    return SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context)) == 0;
}

void WindowSurface::ReleaseCurrent() {
    if (m_window) {
        SDL_GL_MakeCurrent(m_window, nullptr);
    }
}

int WindowSurface::DrawableWidth() const {
    int w = 0;
    int h = 0;
    if (m_window) {
        SDL_GL_GetDrawableSize(m_window, &w, &h);
    }
    return w;
}

int WindowSurface::DrawableHeight() const {
    int w = 0;
    int h = 0;
    if (m_window) {
        SDL_GL_GetDrawableSize(m_window, &w, &h);
    }
    return h;
}

float WindowSurface::Scale() const {
    if (!m_window) {
        return 1.0f;
    }
    int points = 0;
    int h = 0;
    SDL_GetWindowSize(m_window, &points, &h);
    const int pixels = DrawableWidth();
    return points > 0 && pixels > 0 ? static_cast<float>(pixels) / points : 1.0f;
}

bool WindowSurface::PresentRenderbuffer() {
    if (!m_window || !m_context) {
        return false;
    }
    SDL_GL_SwapWindow(m_window);
    return true;
}
