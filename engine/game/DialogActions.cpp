// What a confirmed dialog does. Each action tests its own conditions again:
// the profile may have changed since the question was asked, so nothing is
// taken unless what was paid for is given in the same step.
#include <climits>

#include "engine/game/CGame.h"
#include "engine/game/DialogPayment.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

bool Owned(int car) {
    return car >= 0 && car <= kLastBuyableCar && g_Profile.bHasCar[car];
}

bool Rented(int car) {
    return car >= kFirstRentalCar && car <= kLastRentalCar && g_Profile.iCarRent[car] >= 1;
}

}  // namespace

void CGame::BuyCar(int model) {
    if (model < 1 || model > kLastBuyableCar || g_Profile.bHasCar[model]) {
        return;
    }
    if (!payment::Take(g_CarSpecs[model].price)) {
        return;
    }
    g_Profile.bHasCar[model] = true;
    map.g_iCarMode = model;
    cargo.iCar = model;
    g_bNeedBackUp = true;
}

void CGame::RentCar(int model) {
    if (model < kFirstRentalCar || model > kLastRentalCar || g_Profile.bHasCar[model] ||
        g_Profile.iCarRent[model] > 0) {
        return;
    }
    if (!payment::Take(g_CarSpecs[model].price)) {
        return;
    }
    g_Profile.iCarRent[model] = kRentDistance;
    g_Profile.iCarDamage[model] = 0;
    map.g_iCarMode = model;
    cargo.iCar = model;
    g_bNeedBackUp = true;
}

void CGame::UpgradeCar(int car, int ability) {
    if (ability < 0 || ability >= kAbilityCount || !(Owned(car) || Rented(car))) {
        return;
    }
    int32_t& level = g_Profile.iUpgrade[car][ability];
    if (level >= kTopUpgradeLevel) {
        return;
    }
    const int price = GetUpgradePrice(car, ability);
    if (price < 0 || g_Profile.iCoin < price) {
        return;
    }
    g_Profile.iCoin -= price;
    level += 1;
    // An upgrade also repairs the car.
    g_Profile.iCarDamage[car] = 0;
    g_bNeedBackUp = true;
}

void CGame::ExchangeGold(int coins, int gold) {
    if (coins < 1 || gold < 1 || g_Profile.iGold < gold) {
        return;
    }
    // The gold is not taken when the coins could not be counted.
    if (g_Profile.iCoin > INT_MAX - coins) {
        return;
    }
    g_Profile.iGold -= gold;
    g_Profile.iCoin += coins;
    g_bNeedBackUp = true;
}
