#include <dlfcn.h>

#include <initializer_list>

// The GL driver stays loaded for the whole test process. SDL unloads it when
// a test's window closes, and what the driver still held then turns into
// leaks from a module that is gone, which no suppression can name.
namespace {
const bool kDriverKept = [] {
    // Mesa's drivers are one file under several names; keeping one keeps all.
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLESv1_CM.so.1",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    }
    return true;
}();
}  // namespace
