#pragma once
#include <cstdint>

// The six abilities of a car, in the order of the car table and of the
// profile's upgrade levels.
enum Ability : int32_t {
    kAbilityEngine = 0,
    kAbilityBrake,
    kAbilityTire,
    kAbilityFuel,
    kAbilityComfort,
    kAbilityDurability,
    kAbilityCount
};

constexpr int kCarModelCount = 30;
// Model groups: 0 free, 1..6 coins, 7..15 gold, 16..27 rented, 28 traffic
// only, 29 the truck.
constexpr int kFirstRentalCar = 16;
constexpr int kLastRentalCar = 27;
constexpr int kTrafficOnlyCar = 28;
constexpr int kTruckCar = 29;
// Metres of driving one rent lasts.
constexpr int kRentDistance = 30000;

// One car model.
struct CarSpec {
    char name[32];
    // Below zero: coins; above zero: gold; zero: not for sale.
    int32_t price;
    // Repair base in coins.
    int32_t repair;
    // Index among the renderer's 30 car textures.
    int32_t texture;
    int32_t abilities[kAbilityCount];
    float halfLength;
    float halfWidth;
    // Eye point = pivot + eye × (centre − pivot).
    float eye;
    float eyeHeight;
    // Front-wheel angle per unit of steering input.
    float wheelFactor;
    // Distance from the car's centre back to its turning pivot.
    float pitch;
    float wheelFront;
    float wheelBack;
    // Wheel radius.
    float wheelHeight;
    float wheelWidthRatio;

    // Coins to repair damage d (0..9000) of this model; nothing when undamaged.
    int RepairCost(int damage) const;
};

struct CarSpecTable {
    CarSpec specs[kCarModelCount];

    void Init();
    const CarSpec& operator[](int model) const { return specs[model]; }
    CarSpec& operator[](int model) { return specs[model]; }
};

extern CarSpecTable g_CarSpecs;
