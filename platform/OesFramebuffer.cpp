/*
 * Looks up the ten OES framebuffer and renderbuffer entry points through eglGetProcAddress and
 * stores them in one shared table. GetOesFramebuffer builds the table on its first call and
 * returns it on every later call, or returns null if any lookup failed.
 */
#include "platform/OesFramebuffer.h"

#include <EGL/egl.h>

#include "engine/system/Log.h"

namespace {

// Logs each missing name, and the pointer in the table stays null.
template <typename T>
bool Lookup(T& fn, const char* name) {
    fn = reinterpret_cast<T>(eglGetProcAddress(name));
    if (!fn) {
        sys::Log("GL entry point %s is missing", name);
    }
    return fn != nullptr;
}

bool LoadAll(OesFramebuffer& f) {
    bool ok = true;
    // Using &= instead of && keeps going after a miss, so every missing entry point is logged, not
    // only the first.
    ok &= Lookup(f.glGenFramebuffersOES, "glGenFramebuffersOES");
    ok &= Lookup(f.glDeleteFramebuffersOES, "glDeleteFramebuffersOES");
    ok &= Lookup(f.glBindFramebufferOES, "glBindFramebufferOES");
    ok &= Lookup(f.glCheckFramebufferStatusOES, "glCheckFramebufferStatusOES");
    ok &= Lookup(f.glFramebufferRenderbufferOES, "glFramebufferRenderbufferOES");
    ok &= Lookup(f.glGenRenderbuffersOES, "glGenRenderbuffersOES");
    ok &= Lookup(f.glDeleteRenderbuffersOES, "glDeleteRenderbuffersOES");
    ok &= Lookup(f.glBindRenderbufferOES, "glBindRenderbufferOES");
    ok &= Lookup(f.glRenderbufferStorageOES, "glRenderbufferStorageOES");
    ok &= Lookup(f.glGetRenderbufferParameterivOES, "glGetRenderbufferParameterivOES");
    return ok;
}

}  // namespace

const OesFramebuffer* GetOesFramebuffer() {
    static OesFramebuffer functions;
    // A function-local static is initialised once, even when first calls race, so the lookups run
    // a single time and a failure is remembered for good.
    static const bool loaded = LoadAll(functions);
    return loaded ? &functions : nullptr;
}
