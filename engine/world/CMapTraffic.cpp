#include <cmath>
#include <cstdint>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"

namespace {

// Models a moving traffic car may draw (the truck only comes in as the
// shifted 28) and the smaller set of parked models.
constexpr uint32_t kMovingModels = 29;
constexpr uint32_t kParkedModels = 27;

// Draws the next model so two cars in a row never share one.
int NextMovingModel(int t) {
    const uint32_t r = sys::arc4random();
    return static_cast<int>((static_cast<uint32_t>(t) + 1u + r % 28u) % kMovingModels);
}

int NextParkedModel(int t) {
    const uint32_t r = sys::arc4random();
    return static_cast<int>((static_cast<uint32_t>(t) + 1u + r % 26u) % kParkedModels);
}

// Shifts a car within its 9 m slot by up to twice the room its model leaves.
// The draw is reduced first and only then made signed: the factor runs from
// -5 to 5 and must not wrap.
float SlotOffset(int model) {
    const uint32_t r = sys::arc4random();
    const int step = static_cast<int>(r % 11u) - 5;
    return 0.4f * static_cast<float>(step) * (4.5f - g_CarSpecs[model].halfLength);
}

// The oncoming road: four pairs driving from the junction after next towards
// the junction ahead. The lane left free moves away from c before each pair.
void SpawnOncomingPairs(CMap& map, int t, int c, int topKmh) {
    for (int j = 0; j < 4; ++j) {
        if (c == 1) {
            c = (sys::arc4random() & 1u) ? 2 : 0;
        } else {
            c = 1;
        }
        const float base = 7.0f + 21.0f * static_cast<float>(j);
        t = NextMovingModel(t);
        map.AddTrafficCar(t, map.g_iNxtX, map.g_iNxtY, map.nexRDir, (c + 1) % 3, 4, 1 + j,
                          base + SlotOffset(t), topKmh);
        t = NextMovingModel(t);
        map.AddTrafficCar(t, map.g_iNxtX, map.g_iNxtY, map.nexRDir, (c + 2) % 3, 4, 1 + j,
                          base + SlotOffset(t), topKmh);
    }
}

}  // namespace

void CMap::AddTrafficCar(int model, int cellX, int cellY, const Direction& d, int lane,
                         int accelKmhPerS, int speedKmh, float distance, int topKmh) {
    // Traffic never shows the player's own model.
    if (model >= g_iCarMode) {
        model += 1;
    }
    for (int i = 0; i < kTrafficSlots; ++i) {
        if (!cars[i].bVisible) {
            cars[i].Spawn(i, model, cellX, cellY, d, lane, accelKmhPerS, speedKmh, distance,
                          topKmh);
            return;
        }
    }
}

void CMap::SpawnJunctionTraffic() {
    if (g_iRelDirNext == Turn::Straight) {
        return;
    }
    const uint32_t first = sys::arc4random();
    int t = static_cast<int>(first % kMovingModels);
    int c = static_cast<int>(first % 3u);

    const bool parkingGoal =
        (g_iMissionType == MissionType::VipEscort || g_iMissionType == MissionType::Parking) &&
        g_iNoBlockPassed >= g_iNoBlockForMission;
    if (parkingGoal) {
        // A row of parked cars on the outer lane with a gap at 70 m for the bay.
        for (int k = 0; k <= 8; ++k) {
            if (k == 4) {
                continue;
            }
            t = NextParkedModel(t);
            // The slot offset is drawn like for every car, so the sequence of
            // draws stays the same, but not applied: the row is only 6.25 m
            // apart, and shifted cars would stand inside each other and in
            // the bay.
            SlotOffset(t);
            const float distance = 45.0f + 6.25f * static_cast<float>(k);
            AddTrafficCar(t, g_iDstX, g_iDstY, nextDir, 2, 0, 0, distance, 0);
        }
    } else {
        for (int k = 0; k < 2; ++k) {
            c = infoCur.aicar[g_iCurAICar % kRoundTrafficWaves];
            g_iCurAICar += 1;
            const float base = k == 0 ? 38.0f : 59.0f;
            t = NextMovingModel(t);
            AddTrafficCar(t, g_iDstX, g_iDstY, nextDir, (c + 1) % 3, 4, 10 + k,
                          base + SlotOffset(t), 30 + 4 * k);
            t = NextMovingModel(t);
            AddTrafficCar(t, g_iDstX, g_iDstY, nextDir, (c + 2) % 3, 4, 10 + k,
                          base + SlotOffset(t), 32 + 4 * k);
        }
        t = NextMovingModel(t);
        AddTrafficCar(t, g_iDstX, g_iDstY, nextDir, c, 4, 12, 80.0f + SlotOffset(t), 40);
    }

    SpawnOncomingPairs(*this, t, c, 32);
}

void CMap::ClearTrafficBeyond(int cellX, int cellY, const Direction& d) {
    const float px = kBlockSize * static_cast<float>(cellX) + 105.0f * static_cast<float>(d.x);
    const float py = kBlockSize * static_cast<float>(cellY) + 105.0f * static_cast<float>(d.y);
    for (Car& car : cars) {
        if (car.bVisible && car.dir.x == static_cast<float>(d.x) &&
            car.dir.y == static_cast<float>(d.y) &&
            fabsf(car.rec.center.x - px) + fabsf(car.rec.center.y - py) <= 70.0f) {
            car.bVisible = false;
        }
    }
}

void CMap::SpawnStraightTraffic() {
    ClearTrafficBeyond(g_iDstX, g_iDstY, nextDir);

    int t = static_cast<int>(sys::arc4random() % kMovingModels);
    // Drawn and not used, so the sequence of draws stays the same.
    sys::arc4random();

    const bool fastRoad =
        g_iMissionType == MissionType::Highway || g_iMissionType == MissionType::Lane;
    const int waves = fastRoad ? 4 : 3;
    int c = 0;
    for (int j = 0; j < waves; ++j) {
        c = infoCur.aicar[g_iCurAICar % kRoundTrafficWaves];
        g_iCurAICar += 1;
        const float base = fastRoad ? 28.0f + 22.0f * static_cast<float>(j)
                                    : -10.0f + 21.0f * static_cast<float>(j);
        const int accel = fastRoad ? 4 : 2;
        const int speed = fastRoad ? 12 + j : 18 + j;
        t = NextMovingModel(t);
        AddTrafficCar(t, g_iDstX, g_iDstY, nextDir, (c + 1) % 3, accel, speed, base + SlotOffset(t),
                      38);
        t = NextMovingModel(t);
        AddTrafficCar(t, g_iDstX, g_iDstY, nextDir, (c + 2) % 3, accel, speed, base + SlotOffset(t),
                      38);
    }

    SpawnOncomingPairs(*this, t, c, 30);
}
