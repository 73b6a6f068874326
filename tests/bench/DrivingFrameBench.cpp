#include <benchmark/benchmark.h>

#include <memory>

#include "engine/system/Random.h"
#include "tests/bench/AllocationCount.h"
#include "tests/bench/FullTrafficScene.h"
#include "tests/support/DrivingGame.h"
#include "tests/support/WorldSetup.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerScene = 600;

void StartScene(DrivingGame& d) {
    SetUpFullTrafficScene(d.map);
    d.game.g_iGameMode = GameMode::Driving;
    d.game.g_fWheelAngle = 0.0f;
    d.Button(DrivingGame::kWheel).fRotation = 0.0f;
}

// One frame of the driving mode's update: the controls (wheel, pedals,
// lever, buttons), the world with all 64 traffic slots in use, and the
// judging of the drive. The wheel swings gently and the blinker is worked,
// so the steering and lane code runs too.
void BM_DrivingFrameFullTraffic(benchmark::State& state) {
    auto d = std::make_unique<DrivingGame>();
    g_Profile.bAccelDisabled = true;
    StartScene(*d);
    SpriteButton& wheel = d->Button(DrivingGame::kWheel);
    SpriteButton& accel = d->Button(DrivingGame::kAccel);
    long frames = 0;
    long carsSeen = 0;
    long allocations = 0;
    long restarts = 0;
    int sceneFrame = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        accel.bPressed = d->map.g_fSpeed < 14.0f;
        wheel.bPressed = true;
        wheel.fRotation = (sceneFrame % 120 < 60) ? 20.0f : -20.0f;
        if (sceneFrame % 90 == 0) {
            d->Click(DrivingGame::kBlinkerRight);
        }
        d->game.UpdateDriving(kFrame);
        allocations += AllocationCount() - before;
        carsSeen += VisibleTraffic(d->map);
        ++frames;
        if (++sceneFrame == kFramesPerScene || d->game.g_iGameMode != GameMode::Driving) {
            state.PauseTiming();
            restarts += d->game.g_iGameMode != GameMode::Driving ? 1 : 0;
            StartScene(*d);
            sceneFrame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["cars_in_use"] = static_cast<double>(carsSeen) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["rounds_ended"] = static_cast<double>(restarts);
    sys::UnseedRandom();
}
BENCHMARK(BM_DrivingFrameFullTraffic);

}  // namespace
