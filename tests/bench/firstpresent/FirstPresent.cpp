// Preloaded into a program by the start-up benchmark: the headless surface
// presents a frame with glFinish, so the first glFinish marks the first
// presented frame. Its CLOCK_MONOTONIC time in nanoseconds is written once to
// the descriptor named by VELKURANO_FIRST_PRESENT_FD.
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace {
std::atomic<bool> g_reported{false};
}  // namespace

extern "C" void glFinish() {
    using Finish = void (*)();
    static Finish real = reinterpret_cast<Finish>(dlsym(RTLD_NEXT, "glFinish"));
    if (real != nullptr) {
        real();
    }
    if (g_reported.exchange(true)) {
        return;
    }
    const char* fd = getenv("VELKURANO_FIRST_PRESENT_FD");
    if (fd == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ns = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    if (write(atoi(fd), &ns, sizeof ns) != sizeof ns) {
        // The benchmark then reports the program as failed.
    }
}
