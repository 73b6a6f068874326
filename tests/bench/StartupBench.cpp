// From process start to the first presented frame, headless at 1334x750: the
// whole program as a player starts it (exec, GL context, bundle, game
// initialisation, one frame, shutdown), against a bare GL context drawing one
// frame; the same start-up inside this process split into its two halves;
// and the decoding of every image of the bundle.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/graphics/ImageDecoder.h"
#include "engine/system/ResourcePath.h"
#include "tests/bench/BenchServer.h"

namespace {

std::string TempDir() {
    char tmpl[] = "/tmp/velkurano-bench-XXXXXX";
    return mkdtemp(tmpl);
}

// Milliseconds from fork to the exit of the program; negative when it failed.
double RunProgram(const char* program, const char* const* args) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stderr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VELKURANO_BUNDLE", VELKURANO_BUNDLE_DIR, 1);
        execv(program, const_cast<char* const*>(args));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1.0;
    }
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Each iteration starts the game once (timed) and then a bare GL context that
// draws one frame (glview, untimed but measured), so both see the same load;
// the counters give both medians and their ratio.
void BM_ProgramToFirstFrame(benchmark::State& state) {
    const std::string data = TempDir();
    const char* game[] = {"velkurano",  "--headless", "--frames", "1",
                          "--data-dir", data.c_str(), nullptr};
    const char* bare[] = {"glview", "--headless", "--frames", "1", nullptr};
    std::vector<double> gameMs;
    std::vector<double> bareMs;
    for (auto _ : state) {
        const double ms = RunProgram(VELKURANO_PROGRAM, game);
        state.PauseTiming();
        const double glviewMs = RunProgram(VELKURANO_GLVIEW, bare);
        state.ResumeTiming();
        if (ms < 0 || glviewMs < 0) {
            state.SkipWithError("a program failed");
            break;
        }
        gameMs.push_back(ms);
        bareMs.push_back(glviewMs);
    }
    const double gameMedian = Percentile(gameMs, 0.5);
    const double bareMedian = Percentile(bareMs, 0.5);
    state.counters["median_ms"] = gameMedian;
    state.counters["bare_context_median_ms"] = bareMedian;
    state.counters["ratio"] = bareMedian > 0 ? gameMedian / bareMedian : 0;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_ProgramToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// Every PNG and JPEG of the bundle decoded and premultiplied one after the
// other on this thread, from bytes already in memory.
void BM_DecodeBundleImages(benchmark::State& state) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(VELKURANO_BUNDLE_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".jpg") {
            std::ifstream in(entry.path(), std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    double pixels = 0;
    for (auto _ : state) {
        pixels = 0;
        for (const std::string& file : files) {
            DecodedImage image;
            if (!DecodeImageMemory(reinterpret_cast<const unsigned char*>(file.data()),
                                   static_cast<int>(file.size()), &image)) {
                state.SkipWithError("a bundle image did not decode");
            }
            pixels += static_cast<double>(image.width) * image.height;
            FreeDecodedImage(&image);
        }
    }
    state.counters["images"] = static_cast<double>(files.size());
    state.counters["Mpx"] = pixels / 1e6;
}
BENCHMARK(BM_DecodeBundleImages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
