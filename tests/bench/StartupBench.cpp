// From process start to the first presented frame, headless at 1334x750: the
// whole program as a player starts it (exec, GL context, bundle, game
// initialisation, one frame), against a bare GL context drawing one frame;
// the same start-up inside this process split into its two halves; the
// decoding of every image of the bundle; and the bundle's start-up check.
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
#include "app/BundleCheck.h"
#include "engine/graphics/ImageDecoder.h"
#include "engine/system/ResourcePath.h"
#include "tests/bench/BenchServer.h"

namespace {

std::string TempDir() {
    char tmpl[] = "/tmp/velkurano-bench-XXXXXX";
    return mkdtemp(tmpl);
}

struct ProgramTimes {
    double firstFrameMs = -1.0;  // fork to the first presented frame
    double exitMs = -1.0;        // fork to the exit of the program
};

// Runs a program to its end with the first-present reporter preloaded; both
// times stay negative when it failed or presented nothing.
ProgramTimes RunProgram(const char* program, const char* const* args) {
    ProgramTimes times;
    int report[2];
    if (pipe(report) != 0) {
        return times;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return times;
    }
    if (child == 0) {
        close(report[0]);
        freopen("/dev/null", "w", stderr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VELKURANO_BUNDLE", VELKURANO_BUNDLE_DIR, 1);
        setenv("LD_PRELOAD", VELKURANO_FIRST_PRESENT, 1);
        setenv("VELKURANO_FIRST_PRESENT_FD", std::to_string(report[1]).c_str(), 1);
        execv(program, const_cast<char* const*>(args));
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    waitpid(child, &status, 0);
    const auto t1 = std::chrono::steady_clock::now();
    int64_t presentedNs = 0;
    const bool presented = read(report[0], &presentedNs, sizeof presentedNs) == sizeof presentedNs;
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !presented) {
        return times;
    }
    // steady_clock is CLOCK_MONOTONIC, the reporter's clock.
    const std::chrono::steady_clock::time_point t2{std::chrono::nanoseconds(presentedNs)};
    times.firstFrameMs = std::chrono::duration<double, std::milli>(t2 - t0).count();
    times.exitMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    return times;
}

// Each iteration starts the game once (timed to its exit) and then a bare GL
// context that draws one frame (glview, untimed but measured), so both see
// the same load. The counters give the medians from exec to the first
// presented frame, and their ratio; and the same to the programs' exit,
// which adds shutdown (the game saves, closes its database and drains the
// audio device).
void BM_ProgramToFirstFrame(benchmark::State& state) {
    const std::string data = TempDir();
    const char* game[] = {"velkurano",  "--headless", "--frames", "1",
                          "--data-dir", data.c_str(), nullptr};
    const char* bare[] = {"glview", "--headless", "--frames", "1", nullptr};
    std::vector<double> gameMs;
    std::vector<double> bareMs;
    std::vector<double> gameExitMs;
    std::vector<double> bareExitMs;
    for (auto _ : state) {
        const ProgramTimes played = RunProgram(VELKURANO_PROGRAM, game);
        state.PauseTiming();
        const ProgramTimes bareTimes = RunProgram(VELKURANO_GLVIEW, bare);
        state.ResumeTiming();
        if (played.firstFrameMs < 0 || bareTimes.firstFrameMs < 0) {
            state.SkipWithError("a program failed or presented no frame");
            break;
        }
        gameMs.push_back(played.firstFrameMs);
        bareMs.push_back(bareTimes.firstFrameMs);
        gameExitMs.push_back(played.exitMs);
        bareExitMs.push_back(bareTimes.exitMs);
    }
    const double gameMedian = Percentile(gameMs, 0.5);
    const double bareMedian = Percentile(bareMs, 0.5);
    state.counters["median_ms"] = gameMedian;
    state.counters["bare_context_median_ms"] = bareMedian;
    state.counters["ratio"] = bareMedian > 0 ? gameMedian / bareMedian : 0;
    const double gameExit = Percentile(gameExitMs, 0.5);
    const double bareExit = Percentile(bareExitMs, 0.5);
    state.counters["to_exit_median_ms"] = gameExit;
    state.counters["bare_to_exit_median_ms"] = bareExit;
    state.counters["to_exit_ratio"] = bareExit > 0 ? gameExit / bareExit : 0;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_ProgramToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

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

// The start-up check of the bundle alone: the string table loaded and its
// keys looked up, every atlas read and its chunks' checksums compared.
void BM_BundleCheck(benchmark::State& state) {
    if (!getenv("VELKURANO_BUNDLE")) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    }
    for (auto _ : state) {
        if (!CheckBundle()) {
            state.SkipWithError("the bundle fails its check");
            break;
        }
    }
}
BENCHMARK(BM_BundleCheck)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
