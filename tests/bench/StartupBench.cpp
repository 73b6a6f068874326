// From process start to the first presented frame, headless at 1334x750: the
// whole program as a player starts it (exec, GL context, bundle, game
// initialisation, one frame, shutdown), and the same start-up inside this
// process split into its two halves.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/system/ResourcePath.h"
#include "platform/Application.h"

namespace {

std::string TempDir() {
    char tmpl[] = "/tmp/velkurano-bench-XXXXXX";
    return mkdtemp(tmpl);
}

void BM_ProgramToFirstFrame(benchmark::State& state) {
    const std::string data = TempDir();
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            freopen("/dev/null", "w", stderr);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("VELKURANO_BUNDLE", VELKURANO_BUNDLE_DIR, 1);
            execl(VELKURANO_PROGRAM, "velkurano", "--headless", "--frames", "1", "--data-dir",
                  data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
        }
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_ProgramToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ShellStartAndFirstFrame(benchmark::State& state) {
    const std::string data = TempDir();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!getenv("VELKURANO_BUNDLE")) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    }
    double startMs = 0.0;
    double frameMs = 0.0;
    // The first start in the process also decodes the bundle's images and
    // loads the GL driver; later ones find both done.
    double coldMs = -1.0;
    for (auto _ : state) {
        Settings settings;
        settings.headless = true;
        settings.dataDir = data;
        Application app(settings);
        const auto t0 = std::chrono::steady_clock::now();
        if (!app.Start()) {
            state.SkipWithError("no GL context");
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        app.Step();
        const auto t2 = std::chrono::steady_clock::now();
        if (coldMs < 0.0) {
            coldMs = std::chrono::duration<double, std::milli>(t2 - t0).count();
        }
        startMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        frameMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        app.Finish();
        state.ResumeTiming();
    }
    state.counters["start_ms"] = startMs / state.iterations();
    state.counters["first_frame_ms"] = frameMs / state.iterations();
    state.counters["cold_ms"] = coldMs;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_ShellStartAndFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
