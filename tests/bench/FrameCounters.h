#pragma once
#include <benchmark/benchmark.h>
#include <sys/resource.h>

// Frames drawn before timing: the driver's first frames of a process cost
// extra while its buffers settle.
constexpr int kWarmUpFrames = 16;

// Minor page faults of the process so far: a frame that makes the C library
// hand freed memory back to the kernel pays for it again in faults.
inline long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

inline void SetFaultsPerFrame(benchmark::State& state, long faultsBefore) {
    state.counters["faults/frame"] =
        static_cast<double>(MinorFaults() - faultsBefore) / static_cast<double>(state.iterations());
}

// Times `frame` after the warm-up and reports its page faults per frame.
template <class Frame>
void TimeFrames(benchmark::State& state, Frame frame) {
    for (int i = 0; i < kWarmUpFrames; ++i) {
        frame();
    }
    const long faults = MinorFaults();
    for (auto _ : state) {
        frame();
    }
    SetFaultsPerFrame(state, faults);
}
