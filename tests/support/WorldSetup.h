#pragma once
#include <cmath>
#include <cstring>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

// Keeps the process-wide profile and random source as a test found them.
struct ScopedWorldState {
    PlayerProfile savedProfile = g_Profile;
    ScopedWorldState() = default;
    ScopedWorldState(const ScopedWorldState&) = delete;
    ScopedWorldState& operator=(const ScopedWorldState&) = delete;
    ~ScopedWorldState() {
        g_Profile = savedProfile;
        sys::UnseedRandom();
    }
};

// Puts a world in the state of a round just started, before its first block
// is entered, without going through the round start: the unit tests of the
// block, traffic and check routines drive it by hand from there.
inline void PrepareRoute(CMap& map, int missionType, int noBlockForMission = 5) {
    g_CarSpecs.Init();
    map.g_iMissionType = missionType;
    map.g_iNoBlockForMission = noBlockForMission;
    map.g_iNoBlockPassed = 0;
    map.g_iCurX = kStartCellX;
    map.g_iCurY = kStartCellY;
    map.g_iDstX = kStartCellX;
    map.g_iDstY = kStartCellY + 1;
    map.g_iNxtX = kStartCellX;
    map.g_iNxtY = kStartCellY + 2;
    map.currDir.Set(2);
    map.nextDir.Set(2);
    map.nexRDir.Set(0);
    map.g_iRelDirLast = 2;
    map.g_iRelDirCur = 0;
    map.g_iRelDirNext = 0;
    map.g_iSubMissionLane = -1;
    map.g_iSubMissionCount = 0;
    map.g_iCurAICar = 0;
    map.g_iGear = 3;
    map.g_bNowTurning = false;
    map.g_bPreparedForNext = false;
    map.g_bFlippedLastBarricades = false;
    map.g_fTravelDistance = 0.0f;
    map.g_fTravelDistanceWhenSubMissionFinished = 0.0f;
    map.g_fDriftDistance = 0.0f;
    for (Car& car : map.cars) {
        car.bVisible = false;
    }
    map.checkpoint.bVisible = false;
    map.parking.bVisible = false;
    map.professor.bVisible = false;
    map.driver.bVisible = false;
    map.infoCur.iMissionType = missionType;
    memset(map.infoCur.directions, 0, sizeof map.infoCur.directions);
    for (int i = 0; i < kRoundTrafficWaves; ++i) {
        map.infoCur.aicar[i] = static_cast<char>(i % 3);
    }
    map.g_iCarMode = 0;
    const float s = g_Profile.bRightDriver ? 1.0f : -1.0f;
    map.player.Place(0, 140.0f * kStartCellX + s * 4.8f, 140.0f * kStartCellY + 30.0f, 180.0f);
    map.player.v.Set(0.0f, 0.0f);
}

// Moves the player's car and refreshes the junction distances as the physics
// step leaves them.
inline void MoveCar(CMap& map, float x, float y, float heading) {
    map.player.Place(map.player.m_type, x, y, heading);
    map.g_cx = fabsf(kBlockSize * static_cast<float>(map.g_iCurX) - map.player.m_cx);
    map.g_cy = fabsf(kBlockSize * static_cast<float>(map.g_iCurY) - map.player.m_cy);
    map.g_dx = fabsf(kBlockSize * static_cast<float>(map.g_iDstX) - map.player.m_cx);
    map.g_dy = fabsf(kBlockSize * static_cast<float>(map.g_iDstY) - map.player.m_cy);
}

inline int VisibleTraffic(const CMap& map) {
    int n = 0;
    for (const Car& car : map.cars) {
        n += car.bVisible ? 1 : 0;
    }
    return n;
}
