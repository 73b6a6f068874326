#include <benchmark/benchmark.h>

#include <memory>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"
#include "tests/bench/AllocationCount.h"
#include "tests/bench/FullTrafficScene.h"
#include "tests/support/WorldSetup.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Frames between two fresh set-ups, so the traffic stays around the car.
constexpr int kFramesPerScene = 600;

// One driving frame of the world as the driving controller runs it: the
// physics step with all traffic, the crash test, the lane checks, the block
// progress (and entering the next block) and the mission check.
void BM_WorldFrameFullTraffic(benchmark::State& state) {
    g_CarSpecs.Init();
    g_Profile = PlayerProfile();
    auto map = std::make_unique<CMap>();
    SetUpFullTrafficScene(*map);
    long frames = 0;
    long carsSeen = 0;
    long allocations = 0;
    int sceneFrame = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        map->StepPhysics(GameMode::Driving, map->g_fSpeed < 14.0f, false, kFrame, 0.0f);
        benchmark::DoNotOptimize(map->CheckCrash());
        benchmark::DoNotOptimize(map->CheckLaneCoin());
        if (map->g_iSubMissionLane < 0) {
            map->ChooseSubMissionLane();
        }
        if (map->UpdateBlockProgress()) {
            map->EnterNextBlock();
        }
        benchmark::DoNotOptimize(map->CheckMissionComplete());
        allocations += AllocationCount() - before;
        carsSeen += VisibleTraffic(*map);
        ++frames;
        if (++sceneFrame == kFramesPerScene) {
            state.PauseTiming();
            SetUpFullTrafficScene(*map);
            sceneFrame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["cars_in_use"] = static_cast<double>(carsSeen) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    sys::UnseedRandom();
}
BENCHMARK(BM_WorldFrameFullTraffic);

}  // namespace
