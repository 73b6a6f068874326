/*
 * Drives the game's single GL surface through a frame, and feeds touches to the control table.
 * setContext picks the surface; setFramebuffer makes the framebuffer on first use after any
 * deletion, binds it and clears it; presentFramebuffer shows it. The framebuffer is either the
 * drawable's own or an OES framebuffer object with colour and depth renderbuffers. layoutSubviews
 * and setContext only delete it, so the next setFramebuffer rebuilds it at the current drawable
 * size. Touches are scaled using fTouchRatio and the framebuffer width, so they convert only once
 * a framebuffer exists.
 */
#include "platform/EAGLView.h"

#include <GLES/glext.h>

#include "engine/game/SpriteButton.h"
#include "engine/system/Log.h"
#include "platform/OesFramebuffer.h"
#include "platform/TouchConversion.h"

// The ratio is screen scale times the 800-unit logical width; ConvertTouchToLogical combines it
// with the framebuffer width.
EAGLView::EAGLView(float screenScale) : fTouchRatio(screenScale * 800.0f) {}

EAGLView::~EAGLView() {
    // Runs while the context is still set, since deletion must make it current to free the GL
    // names; the pointer is then dropped without release, as the view does not own it.
    deleteFramebuffer();
    context = nullptr;
}

void EAGLView::setContext(GLSurface* newContext) {
    if (newContext == context) {
        return;
    }
    // The GL names belong to the outgoing context, so they are freed before it is replaced.
    deleteFramebuffer();
    GLSurface* old = context;
    context = newContext;
    // The caller makes a context current when it wants one.
    if (GLSurface* any = context ? context : old) {
        any->ReleaseCurrent();
    }
}

void EAGLView::createFramebuffer() {
    // Returns early when a framebuffer already exists, so repeated calls from setFramebuffer make
    // nothing new.
    if (!context || m_bHasFramebuffer) {
        return;
    }
    context->MakeCurrent();
    if (context->HasSystemFramebuffer()) {
        framebufferWidth = context->DrawableWidth();
        framebufferHeight = context->DrawableHeight();
        m_bHasFramebuffer = true;
        return;
    }
    // Without the OES entry points the flag stays false, so every later setFramebuffer tries
    // again.
    const OesFramebuffer* oes = GetOesFramebuffer();
    if (!oes) {
        return;
    }
    oes->glGenFramebuffersOES(1, &defaultFramebuffer);
    oes->glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer);

    oes->glGenRenderbuffersOES(1, &colorRenderbuffer);
    oes->glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer);
    // The colour storage comes from the drawable, so its size is read back and the depth buffer is
    // made to match it.
    context->RenderbufferStorageFromDrawable();
    GLint width = 0;
    GLint height = 0;
    oes->glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    oes->glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    framebufferWidth = width;
    framebufferHeight = height;
    oes->glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                      GL_RENDERBUFFER_OES, colorRenderbuffer);

    oes->glGenRenderbuffersOES(1, &depthBuffer);
    oes->glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthBuffer);
    oes->glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, framebufferWidth,
                                  framebufferHeight);
    oes->glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                      GL_RENDERBUFFER_OES, depthBuffer);
    // Set before the completeness check, so an incomplete framebuffer is only logged and is not
    // rebuilt on the next frame.
    m_bHasFramebuffer = true;

    if (oes->glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        sys::Log("Failed to make complete framebuffer object %x",
                 oes->glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
    }
}

void EAGLView::deleteFramebuffer() {
    // With no context nothing is freed and the flag is left as it was.
    if (!context) {
        return;
    }
    context->MakeCurrent();
    const OesFramebuffer* oes = GetOesFramebuffer();
    if (oes) {
        if (defaultFramebuffer) {
            oes->glDeleteFramebuffersOES(1, &defaultFramebuffer);
            defaultFramebuffer = 0;
        }
        if (colorRenderbuffer) {
            oes->glDeleteRenderbuffersOES(1, &colorRenderbuffer);
            colorRenderbuffer = 0;
        }
        if (depthBuffer) {
            oes->glDeleteRenderbuffersOES(1, &depthBuffer);
            depthBuffer = 0;
        }
    }
    // Cleared even without OES, where the three names were never made.
    m_bHasFramebuffer = false;
}

void EAGLView::setFramebuffer() {
    if (!context) {
        return;
    }
    context->MakeCurrent();
    if (!m_bHasFramebuffer) {
        createFramebuffer();
    }
    // On a window this binds name 0, the window's own framebuffer.
    if (const OesFramebuffer* oes = GetOesFramebuffer()) {
        oes->glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer);
    }
    // Clears colour to opaque black and depth, and leaves the current colour white for the frame's
    // drawing.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool EAGLView::presentFramebuffer() {
    if (!context) {
        return false;
    }
    context->MakeCurrent();
    if (!context->HasSystemFramebuffer()) {
        if (const OesFramebuffer* oes = GetOesFramebuffer()) {
            // On an OES framebuffer the colour renderbuffer must be bound for the present to show
            // it.
            oes->glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer);
        }
    }
    return context->PresentRenderbuffer();
}

void EAGLView::layoutSubviews() {
    deleteFramebuffer();
}

bool EAGLView::convertTouch(double locationX, double locationY, float* x, float* y) const {
    // framebufferWidth is 0 until a framebuffer is made, which is the case that makes this return
    // false.
    return ConvertTouchToLogical(locationX, locationY, fTouchRatio, framebufferWidth, x, y);
}

bool TouchSet::add(double x, double y) {
    // An eleventh touch is dropped and reported by false; earlier ones are kept.
    if (touchCount >= kMaxTouches) {
        return false;
    }
    locationX[touchCount] = x;
    locationY[touchCount] = y;
    ++touchCount;
    return true;
}

namespace {

using TouchOperation = void (SpriteButtonList::*)(float, float);

// The count is asked again for every touch, as the set may change under us.
void PassTouches(const EAGLView& view, const TouchSet& touches, TouchOperation operation) {
    for (int i = 0; i < touches.count(); ++i) {
        float x = 0.0f;
        float y = 0.0f;
        // Without a framebuffer there is no width to scale by.
        if (view.convertTouch(touches.locationX[i], touches.locationY[i], &x, &y)) {
            (g_SpriteButtons.*operation)(x, y);
        }
    }
}

}  // namespace

void EAGLView::touchesBegan(const TouchSet& touches) {
    PassTouches(*this, touches, &SpriteButtonList::TouchBegan);
}

void EAGLView::touchesMoved(const TouchSet& touches) {
    PassTouches(*this, touches, &SpriteButtonList::TouchMoved);
}

void EAGLView::touchesEnded(const TouchSet& touches) {
    PassTouches(*this, touches, &SpriteButtonList::TouchEnded);
}

void EAGLView::touchesCancelled(const TouchSet& touches) {
    PassTouches(*this, touches, &SpriteButtonList::TouchCancelled);
}
