// Frame time of each menu screen, update and render, headless at the
// phone's 1334 x 750; compare with the driving scene of SceneBench.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include "tests/support/MenuGame.h"

namespace {

MenuGame& Screens() {
    static MenuGame* screens = [] {
        auto* s = new MenuGame(1334, 750);
        g_Profile.iCoin = 123456;
        g_Profile.iGold = 789;
        g_Profile.iUpgrade[0][1] = 3;
        return s;
    }();
    return *screens;
}

void RunScreen(benchmark::State& state, int mode, bool dialog) {
    MenuGame& s = Screens();
    if (!s.open) {
        state.SkipWithError("no headless GL ES 1 context");
        return;
    }
    s.Enter(mode);
    if (dialog) {
        s.game.OpenDialog(true, DialogQuestion::BuyCoins, 600, 5);
    }
    // Past the entry animations, and every glyph made once.
    for (int i = 0; i < 60; ++i) {
        s.Frame();
    }
    glFinish();
    for (auto _ : state) {
        s.Frame();
        // Waits for the frame, as presenting it would.
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void BM_MenuMainMenu(benchmark::State& state) {
    RunScreen(state, GameMode::MainMenu, false);
}
void BM_MenuGarage(benchmark::State& state) {
    RunScreen(state, GameMode::Cargo, false);
}
void BM_MenuStore(benchmark::State& state) {
    RunScreen(state, GameMode::Store, false);
}
void BM_MenuOptions(benchmark::State& state) {
    RunScreen(state, GameMode::Options, false);
}
void BM_MenuDialogOverStore(benchmark::State& state) {
    RunScreen(state, GameMode::Store, true);
}

BENCHMARK(BM_MenuMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MenuGarage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MenuStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MenuOptions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MenuDialogOverStore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
