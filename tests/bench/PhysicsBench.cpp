#include <benchmark/benchmark.h>

#include <memory>

#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"

namespace {

// A round under way with no traffic: the player's car alone.
std::unique_ptr<CMap> MakePlayerOnlyRound() {
    g_CarSpecs.Init();
    g_Profile = PlayerProfile();
    g_Profile.bHasCar[0] = true;
    auto map = std::make_unique<CMap>();
    map->g_iMissionType = MissionType::VipEscort;
    map->g_iCarMode = 0;
    map->StartRound();
    for (Car& car : map->cars)
        car.bVisible = false;
    return map;
}

// One driving frame of the player's car, weaving hard enough to slide now
// and then so the drift path is part of the figure.
void BM_StepPhysicsPlayerOnly(benchmark::State& state) {
    auto map = MakePlayerOnlyRound();
    int frame = 0;
    for (auto _ : state) {
        const float steer = (frame & 64) ? 0.8f : -0.8f;
        map->StepPhysics(GameMode::Driving, true, false, 1.0f / 60.0f, steer);
        if (map->g_fTravelTime > 170.0f) {
            // Keep the round inside its time and fuel.
            map->g_fTravelTime = 0.0f;
            map->g_fGasLeft = 500.0f;
        }
        ++frame;
        benchmark::DoNotOptimize(map->player.m_x);
    }
    state.counters["drift_m"] = map->g_fDriftDistance;
}
BENCHMARK(BM_StepPhysicsPlayerOnly);

}  // namespace
