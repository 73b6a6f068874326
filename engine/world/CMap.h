#pragma once
#include <cstdint>

#include "engine/world/Car.h"
#include "engine/world/Direction.h"
#include "engine/world/Geometry.h"
#include "engine/world/HeadingHistory.h"
#include "engine/world/RoundInfo.h"
#include "engine/world/SCar.h"

constexpr int kBarricadeCount = 8;
constexpr int kCenterSplitCount = 4;
// Junctions lie 140 m apart; the route starts at junction (14, 20).
constexpr float kBlockSize = 140.0f;
constexpr int kStartCellX = 14;
constexpr int kStartCellY = 20;

// The world of one round. Built once with the game and reused for every
// round; nothing in it is allocated.
struct CMap {
    bool g_bOnlineMode;
    bool g_bMirrorBack;
    bool g_bMirrorLeft;
    bool g_bMirrorRight;
    // The junction ahead has had its traffic spawned in this block.
    bool g_bPreparedForNext;
    // The barricades of the junction behind were cleared away in this block.
    bool g_bFlippedLastBarricades;
    // In the turning zone of a junction where the route turns.
    bool g_bNowTurning;
    // The car slid in the last physics step.
    bool g_bDrift;
    // Standing in the parking bay with the right heading.
    bool g_bInParkingLot;
    float g_fGasLeft;
    float g_fGasInitial;
    float g_fEnginePower;
    float g_fBrakePower;
    float g_fTirePower;
    float g_fComfortConsume;
    float g_fFuelConsume;
    // The mission gauge.
    float g_fScore;
    // The player's record for this mission type, in gauge units.
    float g_fScoreLast;
    float g_fTurnStartTime;
    float g_fTravelTime;
    float g_fBrakeTime;
    float g_fTravelDistance;
    float g_fDriftDistance;
    float g_fTravelDistanceWhenSubMissionFinished;
    float g_fSpeed;
    float g_fSpeedLast;
    float g_fSpeedMax;
    // Distances from the car's centre to the junction behind (c) and ahead (d).
    float g_cx;
    float g_cy;
    float g_dx;
    float g_dy;
    int32_t g_iCarMode;
    int32_t g_iCarOrg;
    // Gear lever: 3 drives forward, 1 backward, 0 is park.
    int32_t g_iGear;
    int32_t g_iLastBarricadeIndex;
    int32_t g_iNextBarricadeIndex;
    int32_t g_iMissionType;
    int32_t g_iNoBlockPassed;
    int32_t g_iNoBlockForMission;
    // Junction ahead, the one after it, and the one behind.
    int32_t g_iDstX, g_iDstY;
    int32_t g_iNxtX, g_iNxtY;
    int32_t g_iCurX, g_iCurY;
    int32_t g_iRelDirLast;
    int32_t g_iRelDirCur;
    int32_t g_iRelDirNext;
    // Lane marked for a lane sub-mission, −1 for none.
    int32_t g_iSubMissionLane;
    int32_t g_iAcquiredCoinForThisStage;
    int32_t g_iPerfectTurn;
    int32_t g_iSubMissionCount;
    // Traffic waves spawned so far: the next aicar index.
    int32_t g_iCurAICar;
    int32_t g_iBlinker;
    bool g_bEmergency;
    SCar player;
    SCar opponent;
    Car cars[kTrafficSlots];
    GObject barricades[kBarricadeCount];
    GObject centersplit[kCenterSplitCount];
    GObject checkpoint;
    GObject driver;
    GObject parking;
    GObject professor;
    CarAngleList poslist;
    TireSkidList driftlist;
    Direction currDir;
    Direction nextDir;
    Direction nexRDir;
    Vector2 Fengine;
    Vector2 CarDirection;
    Vector2 CarMoveDirection;
    Vector2 vecDrift;
    Vector2 vecInertia;
    RoundInfo infoCur;
    RoundInfo infoOnline;

    CMap();

    // Mission choice.
    void ChangeMission(int step);
    void PickNextMission();

    // Round start and car select.
    void StartRound();
    void ResetForCarSelect();
    void ChangeCar(int step);

    // One frame of the player's car, the opponent and the traffic.
    void StepPhysics(int gameMode, bool accel, bool brake, float dt, float steer);

    // Junction progress and barricades.
    bool UpdateBlockProgress();
    void EnterNextBlock();
    void PlaceBarricades();
    void FlipLastBarricades();
    void RemoveCrossingCars();
    void DropFarCars();
    void PlaceCenterSplits();
    void ClearLaneAhead();

    // Traffic.
    void AddTrafficCar(int model, int cellX, int cellY, const Direction& d, int lane,
                       int accelKmhPerS, int speedKmh, float distance, int topKmh);
    void SpawnJunctionTraffic();
    void SpawnStraightTraffic();
    void ClearTrafficBeyond(int cellX, int cellY, const Direction& d);

    // Crash, lane and mission checks.
    bool CheckCrash();
    bool IsCrashed();
    bool HitsBarricadeOrSplit();
    bool HitsTraffic();
    void PlaceDriver();
    bool IsDriverSpotFree();
    int GetLaneIndex() const;
    void ChooseSubMissionLane();
    bool CheckLaneCoin();
    bool CheckMissionComplete();
};
