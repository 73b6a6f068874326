#pragma once
#include <cstdint>

#include "engine/world/CarSpecs.h"

// The garage's shown car and its easing ability bars.
struct Cargo {
    int32_t iCar;
    float fAbility[kAbilityCount];
    float fUpgrade[kAbilityCount];

    Cargo();
};
