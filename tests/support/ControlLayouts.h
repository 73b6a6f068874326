#pragma once
#include "engine/world/PlayerProfile.h"

// The three ways the driving controls can be laid out, as the options
// screen steps through them.
struct ControlLayout {
    const char* name;
    bool wheel;
    bool leftWheel;

    // Sets the profile's steering to this layout; the game lays its
    // controls out again at the next countdown.
    void Use() const {
        g_Profile.bAccelDisabled = wheel;
        g_Profile.bLeftWheel = leftWheel;
    }
};

inline constexpr ControlLayout kControlLayouts[] = {
    {"tilt", false, false},
    {"wheel on the right", true, false},
    {"wheel on the left", true, true},
};
