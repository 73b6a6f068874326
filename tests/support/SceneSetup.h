#pragma once
#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"

// Rounds set up with the world code for the scene tests, the benchmark and
// the screenshot tool.
namespace scenesetup {

// Car table, a fresh profile owning car 0, and repeatable random draws.
inline void PrepareWorld(bool rightDriver = false, uint64_t seed = 7) {
    g_CarSpecs.Init();
    g_Profile = PlayerProfile();
    g_Profile.bHasCar[0] = true;
    g_Profile.bRightDriver = rightDriver;
    sys::SeedRandom(seed);
}

// Starts a round of `mission` with `car` and drives straight on at full
// throttle for `seconds` of 60 Hz frames, with block progress as the game
// does it.
inline void DriveRound(CMap& map, int mission, int car, float seconds) {
    map.g_iCarMode = car;
    map.g_iMissionType = mission;
    map.StartRound();
    const float dt = 1.0f / 60.0f;
    for (float t = 0.0f; t < seconds; t += dt) {
        map.StepPhysics(GameMode::Driving, true, false, dt, 0.0f);
        map.UpdateBlockProgress();
    }
}

// Fills up to `count` traffic slots with cars on the player's road: rows in
// every lane ahead and behind in the player's direction, and oncoming ones.
inline void FillTraffic(CMap& map, int count) {
    const Direction d = map.currDir;
    Direction back;
    back.Set(d.GetAngleIndex() + 2);
    // The player's distance past the junction behind, to keep its lane free.
    const float own = (map.player.m_cx - kBlockSize * map.g_iCurX) * d.x +
                      (map.player.m_cy - kBlockSize * map.g_iCurY) * d.y;
    for (int k = 0; k < count; ++k) {
        const int lane = k % 3;
        const int row = k / 6;
        const int model = (k * 7) % 28;
        if ((k / 3) % 2 == 0) {
            // Same direction, from 10 m past the junction behind.
            float distance = 10.0f + 11.0f * row;
            if (lane == 1 && distance > own - 9.0f && distance < own + 9.0f) {
                distance += 18.0f;
            }
            map.AddTrafficCar(model, map.g_iCurX, map.g_iCurY, d, lane, 0, 0, distance, 0);
        } else {
            map.AddTrafficCar(model, map.g_iDstX, map.g_iDstY, back, lane, 0, 0,
                              12.0f + 11.0f * row, 0);
        }
    }
}

}  // namespace scenesetup
