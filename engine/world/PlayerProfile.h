#pragma once
#include <cstdint>

#include "engine/world/CarSpecs.h"
#include "engine/world/RoundInfo.h"

constexpr int kProfileAchievementSlots = 32;
constexpr int kProfileCarSlots = 32;

// The player's saved state, one record for the whole process. The world, the
// game flow, ads and the online match change it in place and then ask for a
// save; the platform loads and stores it.
struct PlayerProfile {
    bool musicDisabled;
    bool soundDisabled;
    bool bLeftWheel;
    // Driving on the left, seated on the right.
    bool bRightDriver;
    // Tilt steering off: the on-screen wheel steers.
    bool bAccelDisabled;
    // Imperial units on screen.
    bool bShowYard;
    bool bRateRewarded;
    bool bParkingRewarded;
    bool bFBRewarded;
    bool bAchievement[kProfileAchievementSlots];
    bool bHasCar[kProfileCarSlots];
    // Metres of driving left on a rented car; 0 = not rented.
    int32_t iCarRent[kProfileCarSlots];
    int32_t iUpgrade[kProfileCarSlots][kAbilityCount];
    int32_t iCarDamage[kProfileCarSlots];
    int32_t iRecord[MissionType::Count];
    int32_t iMissionClear[MissionType::Count];
    int32_t iDriverLevel;
    int32_t iDriverExp;
    int32_t iWheelSensitivity;
    int32_t iCoin;
    int32_t iGold;
    int32_t iBoughtGold;
    int32_t iTravelDistance;
    int32_t iDriftDistance;
    int32_t iAccidentNo;
    int32_t iMissionsClearCount;
    int32_t iTravelSecond;
    // Metres per second × 1000.
    int32_t iMaxSpeed;
    int32_t iPerfectTurn;
    int32_t iSubMission;
    // Stored around 0; shown with 10000 added.
    int32_t iRating;
    int32_t iWin;
    int32_t iLose;
    int32_t iMB;

    // Everything 0 or NO, except that a new player steers with the wheel.
    PlayerProfile();
    // Not played yet: no money, distance, experience, level, turns or lane
    // missions, and no car but car 0.
    bool IsEmpty() const;

    // Fill g_Profile from the platform's defaults, and store it there. Both
    // do nothing when the platform has no defaults. Save is false when the
    // defaults could not store it: the stored profile is then unchanged and
    // the caller tries again later.
    static void Load();
    static bool Save();
};

extern PlayerProfile g_Profile;
