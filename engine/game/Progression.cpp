/*
 * Turns progress into numbers: the driver level of an experience total, the rating points one
 * rated round moves, a saturating add for profile counters, and the coin price of an upgrade,
 * which only owned or rented cars get.
 */
#include "engine/game/Progression.h"

#include <cmath>
#include <cstdint>

#include "engine/game/CGame.h"
#include "engine/game/RoundScreens.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

constexpr int kUpgradeCap = 9;

}  // namespace

int DriverLevelForExp(int32_t exp) {
    return roundscreens::DriverLevel(static_cast<float>(exp));
}

int RatingStake(int32_t ownRating, int32_t opponentRating) {
    const double gap =
        (static_cast<double>(opponentRating) - static_cast<double>(ownRating)) / 2000.0;
    // Equal ratings give 100; an opponent 2000 higher gives gap 1, 200 / 11 + 0.5 = 18.68, cut to
    // 18.
    const double e = std::trunc(200.0 / (std::pow(10.0, gap) + 1.0) + 0.5);
    if (e < 1.0) {
        return 1;
    }
    if (e > 199.0) {
        return 199;
    }
    return static_cast<int>(e);
}

void AddSaturated(int32_t& field, double amount) {
    if (std::isnan(amount)) {
        return;
    }
    // The sum, not the amount, is truncated: 3 plus 0.7 stays 3.
    const double sum = std::trunc(static_cast<double>(field) + amount);
    if (sum >= static_cast<double>(INT32_MAX)) {
        field = INT32_MAX;
    } else if (sum <= static_cast<double>(INT32_MIN)) {
        field = INT32_MIN;
    } else {
        field = static_cast<int32_t>(sum);
    }
}

int CGame::GetUpgradePrice(int car, int ability) {
    // The unsigned casts make negative indexes huge, so one test per bound rejects both ends.
    if (static_cast<unsigned>(car) > static_cast<unsigned>(kLastRentalCar) ||
        static_cast<unsigned>(ability) > static_cast<unsigned>(kAbilityDurability)) {
        return -1;
    }
    if ((car < kFirstRentalCar && !g_Profile.bHasCar[car]) ||
        (car >= kFirstRentalCar && g_Profile.iCarRent[car] < 1)) {
        return -1;
    }
    // A stored level out of range is priced as the nearest valid one.
    int32_t level = g_Profile.iUpgrade[car][ability];
    level = level < 0 ? 0 : (level > kUpgradeCap ? kUpgradeCap : level);
    // Ability 5 at level 2 gives 50 + 100 = 150, priced 100; any v up to 100 costs 50.
    const int v = 10 * g_CarSpecs[car].abilities[ability] + 50 * level;
    return (v > 100 ? v : 100) - 50;
}
