// Frames per second and draw calls per frame of the driving scene, headless
// (llvmpipe in CI), at the phone's 1334 x 750.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/graphics/Font.h"
#include "engine/graphics/MapRenderer.h"
#include "engine/system/ResourcePath.h"
#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "tests/bench/FrameCounters.h"
#include "tests/support/SceneSetup.h"

namespace {

struct SceneFixture {
    HeadlessSurface surface;
    EAGLView view;
    MapRenderer renderer;
    CMap map;
    Font font{"Helvetica", 36};
    bool ok = false;

    SceneFixture() {
        if (!getenv("VELKURANO_BUNDLE")) {
            sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
        }
        if (!surface.Create(1334, 750)) {
            return;
        }
        view.setContext(&surface);
        view.setFramebuffer();
        renderer.Init(1334, 750);
        scenesetup::PrepareWorld();
        scenesetup::DriveRound(map, 0, 2, 3.0f);
        scenesetup::FillTraffic(map, kTrafficSlots);
        ok = true;
    }
    ~SceneFixture() { view.setContext(nullptr); }
};

SceneFixture& Fixture() {
    static SceneFixture* fixture = new SceneFixture();
    return *fixture;
}

// The HUD's share: ten cached strings of 28 characters over the scene.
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

void RunFrames(benchmark::State& state, int cameraMode, bool mirrors, bool strings = false) {
    SceneFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("no headless GL ES 1 context");
        return;
    }
    int visible = 0;
    for (const Car& car : f.map.cars) {
        visible += car.bVisible ? 1 : 0;
    }
    // The scene is still: every frame makes the same draws.
    int draws = 0;
    auto frame = [&] {
        f.view.setFramebuffer();
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        f.renderer.drawCalls = 0;
        f.renderer.DrawDrivingScene(f.map, cameraMode);
        if (mirrors) {
            f.renderer.DrawMirrors(f.map, true, true, true);
        }
        if (strings) {
            DrawTenStrings(f);
        }
        // Waits for the frame, as presenting it would.
        glFinish();
        draws = f.renderer.drawCalls;
    };
    TimeFrames(state, frame);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = draws;
    state.counters["traffic"] = visible;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void BM_CockpitWithThreeMirrors64Cars(benchmark::State& state) {
    RunFrames(state, 4, true);
}
void BM_NearChase64Cars(benchmark::State& state) {
    RunFrames(state, 3, false);
}
void BM_CockpitMirrorsAndTenStrings(benchmark::State& state) {
    RunFrames(state, 4, true, true);
}

}  // namespace

BENCHMARK(BM_CockpitWithThreeMirrors64Cars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NearChase64Cars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CockpitMirrorsAndTenStrings)->Unit(benchmark::kMillisecond)->UseRealTime();
