#pragma once
#include <GLES/gl.h>
#include <GLES/glext.h>

// The OES framebuffer-object entry points. GL ES 1.1 has them only as an
// extension, so they are looked up at run time.
struct OesFramebuffer {
    PFNGLGENFRAMEBUFFERSOESPROC glGenFramebuffersOES;
    PFNGLDELETEFRAMEBUFFERSOESPROC glDeleteFramebuffersOES;
    PFNGLBINDFRAMEBUFFEROESPROC glBindFramebufferOES;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC glCheckFramebufferStatusOES;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC glFramebufferRenderbufferOES;
    PFNGLGENRENDERBUFFERSOESPROC glGenRenderbuffersOES;
    PFNGLDELETERENDERBUFFERSOESPROC glDeleteRenderbuffersOES;
    PFNGLBINDRENDERBUFFEROESPROC glBindRenderbufferOES;
    PFNGLRENDERBUFFERSTORAGEOESPROC glRenderbufferStorageOES;
    PFNGLGETRENDERBUFFERPARAMETERIVOESPROC glGetRenderbufferParameterivOES;
};

// The entry points, looked up once; null when the driver lacks any of them.
const OesFramebuffer* GetOesFramebuffer();
