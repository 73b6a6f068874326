#pragma once

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/GameMode.h"

// A HIGHWAY round just started, with every traffic slot filled: cars in all
// six lanes of the player's road, ahead and behind, both ways.
inline void SetUpFullTrafficScene(CMap& map) {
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
