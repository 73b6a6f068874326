// The game's own frame and touch handling through the headless host.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/game/CGame.h"
#include "engine/system/ResourcePath.h"
#include "platform/GameHost.h"
#include "tests/bench/FrameCounters.h"

namespace {

GameHost* Host() {
    static GameHost* host = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!getenv("VELKURANO_BUNDLE")) {
            sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
        }
        auto* h = new GameHost();
        if (!h->Open(GameHostOptions{})) {
            delete h;
            return static_cast<GameHost*>(nullptr);
        }
        return h;
    }();
    return host;
}

// One frame of the main menu (its screen not built yet: the tab bar and the
// controls' frames), waited for as presenting would.
void BM_RunFrameMainMenu(benchmark::State& state) {
    GameHost* host = Host();
    if (!host) {
        state.SkipWithError("no headless GL ES 1");
        return;
    }
    CGame& game = host->Game();
    game.SetGameMode(GameMode::MainMenu);
    auto frame = [&] {
        host->View().setFramebuffer();
        game.RunFrame();
        glFinish();
    };
    TimeFrames(state, frame);
}
BENCHMARK(BM_RunFrameMainMenu)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One finger event on the driving controls: every record is looked at.
void BM_TouchEvent(benchmark::State& state) {
    GameHost* host = Host();
    if (!host) {
        state.SkipWithError("no headless GL ES 1");
        return;
    }
    CGame& game = host->Game();
    game.SetGameMode(GameMode::Countdown);
    const SpriteButton& wheel = g_SpriteButtons.buttons[game.g_spWheelIdx];
    g_SpriteButtons.TouchBegan(wheel.fX, wheel.fY - 100.0f);
    float dx = 1.0f;
    for (auto _ : state) {
        g_SpriteButtons.TouchMoved(wheel.fX + dx, wheel.fY - 100.0f);
        dx = -dx;
    }
    g_SpriteButtons.TouchEnded(wheel.fX, wheel.fY - 100.0f);
    game.SetGameMode(GameMode::MainMenu);
}
BENCHMARK(BM_TouchEvent);

}  // namespace
