#pragma once
#include <cstdint>

// Mission types: the value of CMap::g_iMissionType and RoundInfo::iMissionType.
namespace MissionType {
enum : int32_t {
    Speed = 0,
    Highway = 1,
    Drift = 2,
    Fuel = 3,
    VipEscort = 4,
    Parking = 5,
    BrokenBrake = 6,
    Truck = 7,
    Lane = 8,
};
constexpr int32_t Count = 9;
}  // namespace MissionType

// Relative turns at a junction, added to the heading index.
namespace Turn {
enum : int32_t { Straight = 0, Right = 1, Back = 2, Left = 3 };
}

constexpr int kRoundDirections = 20;
constexpr int kRoundTrafficWaves = 40;

// One round's layout: the turn at every junction and the lane of every
// traffic spawn wave. Small and fixed so both players of an online match can
// drive the same round.
struct RoundInfo {
    int32_t iMissionType;
    char directions[kRoundDirections];
    char aicar[kRoundTrafficWaves];

    RoundInfo();
    // Fills directions and aicar for iMissionType, which the caller sets.
    void Generate();
    // The next online mission type after previousMissionType, then Generate.
    void GenerateNext(int previousMissionType);
};
