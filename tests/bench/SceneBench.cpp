// Frames per second and draw calls per frame of the driving scene, headless
// (llvmpipe in CI), at the phone's 1334 x 750: the bare 3D views, and the
// whole driving view with its HUD, drawn by the game over the same round.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/game/CGame.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/MapRenderer.h"
#include "engine/system/ResourcePath.h"
#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "tests/bench/FrameCounters.h"
#include "tests/support/SceneSetup.h"

namespace {

// One game on one surface: the bare views draw through its renderer and
// world, so the HUD frame differs from them only by what the game adds.
struct SceneFixture {
    HeadlessSurface surface;
    EAGLView view;
    std::unique_ptr<CGame> game;
    MapRenderer* renderer = nullptr;
    CMap* map = nullptr;
    Font font{"Helvetica", 36};
    bool ok = false;

    SceneFixture() {
        if (!getenv("VELKURANO_BUNDLE")) {
            sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!surface.Create(1334, 750)) {
            return;
        }
        view.setContext(&surface);
        view.setFramebuffer();
        scenesetup::PrepareWorld();
        g_Profile.bAccelDisabled = true;
        g_Profile.soundDisabled = true;
        g_Profile.musicDisabled = true;
        game = std::make_unique<CGame>();
        game->g_iSW = 1334;
        game->g_iSH = 750;
        game->Init();
        renderer = &game->renderer;
        map = &game->map;
        scenesetup::DriveRound(*map, 0, 2, 3.0f);
        scenesetup::FillTraffic(*map, kTrafficSlots);
        ok = true;
    }
    ~SceneFixture() { view.setContext(nullptr); }
};

SceneFixture& Fixture() {
    static SceneFixture* fixture = new SceneFixture();
    return *fixture;
}

// Ten cached strings of 28 characters over the scene.
void DrawTenStrings(SceneFixture& f) {
    glViewport(0, 0, 1334, 750);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, 800.0f, 450.0f, 0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    static const std::string text = "Mission complete: 1234 coins";
    for (int i = 0; i < 10; ++i) {
        f.font.DrawString(text, 0, 400, 40.0f + 40.0f * i, 21, 380);
    }
}

// Times `draw` once a frame, waiting for each frame as presenting it would,
// with the model draws it issued.
template <typename Draw>
void RunFrames(benchmark::State& state, SceneFixture& f, Draw draw) {
    int visible = 0;
    for (const Car& car : f.map->cars) {
        visible += car.bVisible ? 1 : 0;
    }
    // The scene is still: every frame makes the same draws.
    int draws = 0;
    auto frame = [&] {
        f.view.setFramebuffer();
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        f.renderer->drawCalls = 0;
        draw();
        glFinish();
        draws = f.renderer->drawCalls;
    };
    TimeFrames(state, frame);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = draws;
    state.counters["traffic"] = visible;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void RunScene(benchmark::State& state, int cameraMode, bool mirrors, bool strings = false) {
    SceneFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("no headless GL ES 1 context");
        return;
    }
    RunFrames(state, f, [&] {
        f.renderer->DrawDrivingScene(*f.map, cameraMode);
        if (mirrors) {
            f.renderer->DrawMirrors(*f.map, true, true, true);
        }
        if (strings) {
            DrawTenStrings(f);
        }
    });
}

// Puts the game in a driving frame of the cockpit view with the three
// mirrors and HUD pieces on screen: dashboard, gear lever, gauge, timer,
// coins, blinker, lane sign, wheel and pedals. Restores the world after.
struct HudFrame {
    SceneFixture& f;
    std::unique_ptr<CMap> saved;

    explicit HudFrame(SceneFixture& fixture)
        : f(fixture), saved(std::make_unique<CMap>(*fixture.map)) {
        CGame& g = *f.game;
        CMap& m = *f.map;
        g.SetGameMode(GameMode::Countdown);
        g.SetGameMode(GameMode::Driving);
        g.g_iCameraMode = 4;
        g.fps = 60;
        m.g_bMirrorBack = m.g_bMirrorLeft = m.g_bMirrorRight = true;
        m.g_fSpeed = 6.0f;
        m.g_iAcquiredCoinForThisStage = 5;
        m.g_iSubMissionLane = 1;
        m.g_iBlinker = 1;
        m.g_fTravelTime = 0.2f;
        // A SPEED round: no parking bay, so no parking hint.
        m.parking.bVisible = false;
    }
    ~HudFrame() {
        *f.map = *saved;
        f.game->SetGameMode(GameMode::MainMenu);
    }
    HudFrame(const HudFrame&) = delete;
    HudFrame& operator=(const HudFrame&) = delete;
};

void BM_CockpitWithHudAndThreeMirrors64Cars(benchmark::State& state) {
    SceneFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("no headless GL ES 1 context");
        return;
    }
    HudFrame hud(f);
    RunFrames(state, f, [&] { f.game->RenderDrivingView(); });
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The HUD's share of the cockpit frame, robust to a busy machine: every
// iteration draws the bare frame and the HUD frame back to back, and the
// counters are the medians of each and their ratio.
void BM_HudShareOfCockpitFrame(benchmark::State& state) {
    SceneFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("no headless GL ES 1 context");
        return;
    }
    HudFrame hud(f);
    auto bare = [&] {
        f.renderer->DrawDrivingScene(*f.map, 4);
        f.renderer->DrawMirrors(*f.map, true, true, true);
    };
    auto full = [&] { f.game->RenderDrivingView(); };
    auto timed = [&](auto draw) {
        const auto start = std::chrono::steady_clock::now();
        f.view.setFramebuffer();
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        draw();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        timed(bare);
        timed(full);
    }
    std::vector<double> bareTimes, fullTimes;
    for (auto _ : state) {
        const double b = timed(bare);
        const double h = timed(full);
        bareTimes.push_back(b);
        fullTimes.push_back(h);
        state.SetIterationTime(h);
    }
    const double b = Median(bareTimes), h = Median(fullTimes);
    state.counters["bare_ms"] = 1000.0 * b;
    state.counters["hud_ms"] = 1000.0 * h;
    state.counters["ratio"] = b > 0.0 ? h / b : 0.0;
}

// CPU time of the calling thread, or of the whole process with the
// rasterising threads: unlike wall time, little changed by a busy machine.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The cockpit frame with HUD and three mirrors, drawn four ways in every
// iteration, back to back so that a busy machine slows all four alike: with
// the renderer's culling off (before) and on (after), each with the pixels
// rasterised and with nothing rasterised (an empty scissor box: the same GL
// calls, vertex work and triangle set-up, no pixels). Counters are medians:
// the wall time, the main thread's and all threads' CPU time of a frame,
// its model draws,
// and the culled frame over the unculled frame with nothing rasterised (the
// cost of the draw calls alone as they were).
void BM_CockpitFrameCulling(benchmark::State& state) {
    SceneFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("no headless GL ES 1 context");
        return;
    }
    HudFrame hud(f);
    struct Way {
        bool cull;
        bool raster;
        std::vector<double> wall, cpu, allCpu;
        int draws = 0;
    };
    Way ways[4] = {{false, true}, {true, true}, {false, false}, {true, false}};
    auto frame = [&](Way& w, bool keep) {
        f.renderer->cullHidden = w.cull;
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double allCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        f.view.setFramebuffer();
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (!w.raster) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 0, 0);
        }
        f.renderer->drawCalls = 0;
        f.game->RenderDrivingView();
        glFinish();
        glDisable(GL_SCISSOR_TEST);
        if (keep) {
            w.cpu.push_back(CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
            w.allCpu.push_back(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - allCpu);
            w.wall.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            w.draws = f.renderer->drawCalls;
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        for (Way& w : ways) {
            frame(w, false);
        }
    }
    for (auto _ : state) {
        double total = 0.0;
        for (Way& w : ways) {
            frame(w, true);
            total += w.wall.back();
        }
        state.SetIterationTime(total);
    }
    f.renderer->cullHidden = true;
    const char* names[4] = {"off", "on", "off_noraster", "on_noraster"};
    for (int i = 0; i < 4; ++i) {
        const std::string n = names[i];
        state.counters[n + "_ms"] = 1000.0 * Median(ways[i].wall);
        state.counters[n + "_cpu_ms"] = 1000.0 * Median(ways[i].cpu);
        state.counters[n + "_all_cpu_ms"] = 1000.0 * Median(ways[i].allCpu);
    }
    state.counters["off_draws"] = ways[0].draws;
    state.counters["on_draws"] = ways[1].draws;
    const double ceiling = Median(ways[2].wall);
    state.counters["on_over_ceiling"] = ceiling > 0.0 ? Median(ways[1].wall) / ceiling : 0.0;
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) {
        state.counters["loadavg"] = load[0];
    }
}

void BM_CockpitWithThreeMirrors64Cars(benchmark::State& state) {
    RunScene(state, 4, true);
}
void BM_NearChase64Cars(benchmark::State& state) {
    RunScene(state, 3, false);
}
void BM_CockpitMirrorsAndTenStrings(benchmark::State& state) {
    RunScene(state, 4, true, true);
}

}  // namespace

BENCHMARK(BM_CockpitWithThreeMirrors64Cars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CockpitWithHudAndThreeMirrors64Cars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CockpitFrameCulling)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_HudShareOfCockpitFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_NearChase64Cars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CockpitMirrorsAndTenStrings)->Unit(benchmark::kMillisecond)->UseRealTime();
