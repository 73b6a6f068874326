#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"

// Counts every allocation of the program, so the frame below can show that
// the world allocates nothing while it runs.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    std::abort();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Frames between two fresh set-ups, so the traffic stays around the car.
constexpr int kFramesPerScene = 600;

// A HIGHWAY round just started, with every traffic slot filled: cars in all
// six lanes of the player's road, ahead and behind, both ways.
void SetUpScene(CMap& map) {
    sys::SeedRandom(42);
    map.g_iCarMode = 0;
    map.g_iMissionType = MissionType::Highway;
    map.ResetForCarSelect();
    map.StartRound();
    for (Car& car : map.cars) {
        car.bVisible = false;
    }
    Direction along;
    along.Set(2);
    Direction back;
    back.Set(0);
    for (int i = 0; i < kTrafficSlots; ++i) {
        const bool oncoming = (i & 1) != 0;
        // Same-way cars keep out of the player's lane so the road stays open.
        const int lane = oncoming ? i % 3 : ((i / 2) % 2 == 0 ? 0 : 2);
        const float distance = -60.0f + 9.0f * static_cast<float>(i / 2);
        map.AddTrafficCar(i % 28, kStartCellX, kStartCellY, oncoming ? back : along, lane, 4,
                          30 + i % 8, oncoming ? -distance : distance, 36 + i % 5);
    }
}

int VisibleCars(const CMap& map) {
    int n = 0;
    for (const Car& car : map.cars) {
        n += car.bVisible ? 1 : 0;
    }
    return n;
}

// One driving frame of the world as the driving controller runs it: the
// physics step with all traffic, the crash test, the lane checks, the block
// progress (and entering the next block) and the mission check.
void BM_WorldFrameFullTraffic(benchmark::State& state) {
    g_CarSpecs.Init();
    g_Profile = PlayerProfile();
    auto map = std::make_unique<CMap>();
    SetUpScene(*map);
    long frames = 0;
    long carsSeen = 0;
    long allocations = 0;
    int sceneFrame = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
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
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        carsSeen += VisibleCars(*map);
        ++frames;
        if (++sceneFrame == kFramesPerScene) {
            state.PauseTiming();
            SetUpScene(*map);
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
