/*
 * Gives the game a GL ES 1 context with no window and no EGL surface, on Mesa's surfaceless EGL
 * platform. Because nothing is bound as a drawable, all drawing goes into OES framebuffer objects,
 * whose colour renderbuffer gets m_width x m_height RGBA8 storage from
 * RenderbufferStorageFromDrawable. Create must succeed before the other methods do anything; they
 * return false or do nothing without a context. Presenting only waits for GL to finish.
 */
#include "platform/HeadlessSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include "engine/system/Log.h"
#include "platform/Allocator.h"
#include "platform/OesFramebuffer.h"

namespace {

// Largest drawable we ask the driver for, in either direction.
constexpr int kMaxSize = 8192;

// The surfaceless display is opened once and kept for the whole process:
// terminating it would pull the driver out from under any other surface.
EGLDisplay SurfacelessDisplay() {
    // The lambda runs once. A failure is stored too, so later calls return EGL_NO_DISPLAY without
    // trying again.
    static EGLDisplay display = [] {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!clientExtensions || !getPlatformDisplay) {
            sys::Log("EGL has no platform displays");
            return EGL_NO_DISPLAY;
        }
        EGLDisplay d =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
            sys::Log("Failed to open the surfaceless EGL display (%x)", eglGetError());
            return EGL_NO_DISPLAY;
        }
        return d;
    }();
    return display;
}

}  // namespace

HeadlessSurface::~HeadlessSurface() {
    Destroy();
}

bool HeadlessSurface::Create(int width, int height) {
    sys::TuneAllocator();
    // Calling Create again releases the previous context first.
    Destroy();
    // Each side must be 1 to 8192 pixels.
    if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize) {
        sys::Log("Headless surface size %dx%d is out of range", width, height);
        return false;
    }
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        sys::Log("EGL cannot bind the GL ES API (%x)", eglGetError());
        return false;
    }
    // Surfaceless configurations offer pbuffers only, never windows.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES_BIT,
                                    EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only the first matching configuration is taken; a count of 0 means none matched.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        sys::Log("No EGL configuration for GL ES 1 (%x)", eglGetError());
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        sys::Log("EGL cannot create a GL ES 1 context (%x)", eglGetError());
        return false;
    }
    // Stored before MakeCurrent, which reads m_context; the failure paths below rely on Destroy to
    // release it.
    m_context = context;
    m_width = width;
    m_height = height;
    if (!MakeCurrent()) {
        sys::Log("EGL cannot make the GL ES 1 context current (%x)", eglGetError());
        Destroy();
        return false;
    }
    // Checked only once the context is current; without framebuffer objects this surface has
    // nowhere to draw.
    if (!GetOesFramebuffer()) {
        sys::Log("The GL ES driver has no framebuffer objects");
        Destroy();
        return false;
    }
    return true;
}

void HeadlessSurface::Destroy() {
    if (!m_context) {
        return;
    }
    EGLDisplay display = SurfacelessDisplay();
    // Unbinds the context only when it is current on this thread, then destroys it. The size
    // fields are kept.
    if (eglGetCurrentContext() == static_cast<EGLContext>(m_context)) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
    m_context = nullptr;
}

bool HeadlessSurface::MakeCurrent() {
    if (!m_context) {
        return false;
    }
    return eglMakeCurrent(SurfacelessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(m_context)) == EGL_TRUE;
}

void HeadlessSurface::ReleaseCurrent() {
    EGLDisplay display = SurfacelessDisplay();
    if (display != EGL_NO_DISPLAY) {
        // Works without a context of its own and unbinds whatever context is current on this
        // thread.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

bool HeadlessSurface::RenderbufferStorageFromDrawable() {
    const OesFramebuffer* oes = GetOesFramebuffer();
    if (!m_context || !oes) {
        return false;
    }
    // Success is judged by glGetError after the call.
    oes->glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, m_width, m_height);
    return glGetError() == GL_NO_ERROR;
}

bool HeadlessSurface::PresentRenderbuffer() {
    if (!m_context) {
        return false;
    }
    // Nothing is shown; the frame is complete once GL has drawn it.
    glFinish();
    return true;
}

// Changes only the stored size; existing renderbuffer storage keeps its old size until
// RenderbufferStorageFromDrawable runs again. A size out of range leaves the old one in place.
void HeadlessSurface::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize) {
        sys::Log("Headless surface size %dx%d is out of range", width, height);
        return;
    }
    m_width = width;
    m_height = height;
}
