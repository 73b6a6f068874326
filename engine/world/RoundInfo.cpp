/*
 * Builds one round's layout by redrawing each junction's turn until it fits the mission's rules,
 * and by giving each traffic wave a lane unlike the one before; GenerateNext steps the mission
 * type on and then calls Generate.
 */
#include "engine/world/RoundInfo.h"

#include <cstring>

#include "engine/system/Random.h"

RoundInfo::RoundInfo() {
    // Until Generate runs, the type is Speed, every turn is Straight and every lane is 0.
    memset(static_cast<void*>(this), 0, sizeof *this);
}

namespace {

// Only VIP ESCORT uses the count: from there on it turns left or right only.
int GeneratorBlockCount(int type) {
    switch (type) {
        case MissionType::Speed:
            return 6;
        case MissionType::Highway:
            return 9;
        case MissionType::Parking:
            return 2;
        case MissionType::BrokenBrake:
            return 6;
        default:
            return 5;
    }
}

}  // namespace

void RoundInfo::Generate() {
    const int type = iMissionType;
    const int n = GeneratorBlockCount(type);
    bool placedBack = false;
    int previous = 0;
    // previous starts at 0, so the first junction never goes straight. In Parking, the odd-only
    // rule and the no-repeat rule leave only Right and Left taking turns: 1, 3, 1, 3 or 3, 1, 3,
    // 1.
    for (int i = 0; i < kRoundDirections; ++i) {
        if (type == MissionType::Highway || type == MissionType::Lane) {
            directions[i] = 0;
            previous = 0;
            continue;
        }
        int d;
        for (;;) {
            const uint32_t r = sys::arc4random();
            d = static_cast<int>(r & 3);
            const bool even = (r & 1) == 0;
            if (type == MissionType::Parking && even)
                continue;
            if (type == MissionType::VipEscort && i >= n && even)
                continue;
            if (d == previous)
                continue;
            if (d == Turn::Back && (placedBack || i == 0 || type == MissionType::Drift ||
                                    type == MissionType::Parking)) {
                continue;
            }
            break;
        }
        if (d == Turn::Back)
            placedBack = true;
        directions[i] = static_cast<char>(d);
        previous = d;
    }

    aicar[0] = static_cast<char>(sys::arc4random() % 3u);
    // Adding 1 or 2 modulo 3 never repeats a lane: after lane 2 comes (2+1+1)%3 = 1 or (2+1)%3 =
    // 0.
    for (int i = 1; i < kRoundTrafficWaves; ++i) {
        const uint32_t r = sys::arc4random();
        aicar[i] = static_cast<char>((aicar[i - 1] + 1 + (r & 1)) % 3);
    }
}

void RoundInfo::GenerateNext(int previousMissionType) {
    int t = previousMissionType;
    do {
        // Fuel and VIP escort are skipped: after Drift (2) comes Parking (5), and after Lane (8)
        // the type wraps to Speed (0).
        t = (t + 1) % MissionType::Count;
    } while (t == MissionType::Fuel || t == MissionType::VipEscort);
    iMissionType = t;
    Generate();
}
