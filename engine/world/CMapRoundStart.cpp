/*
 * Sets up a round from the chosen mission type and car, and places the car for the car-select
 * screen. StartRound resets the round counters and takes blocks, fuel, gauge and start offset from
 * the mission table. It derives the driving powers from the car's specs, upgrades and wear, then
 * places the car and the start barricades. Last, it fills the round's layout and enters the first
 * block. ChangeCar steps through the models the profile may drive.
 */
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

// What each mission type fixes at round start.
struct MissionSetup {
    int32_t blocks;
    float fuel;
    float gauge;
    // Start position past the start junction, along the road.
    float startOffset;
};

// Indexed by mission type, so the rows must follow MissionType's order.
constexpr MissionSetup kMissionSetups[MissionType::Count] = {
    {6, 500.0f, 150.0f, 30.0f},   // SPEED
    {9, 500.0f, 150.0f, 100.0f},  // HIGHWAY
    {5, 500.0f, 150.0f, 30.0f},   // DRIFT
    {5, 100.0f, 150.0f, 30.0f},   // FUEL
    {5, 500.0f, 150.0f, 30.0f},   // VIP ESCORT
    {2, 500.0f, 150.0f, 30.0f},   // PARKING
    {6, 500.0f, 120.0f, 30.0f},   // BROKEN BRAKE
    {5, 500.0f, 120.0f, 30.0f},   // TRUCK
    {8, 500.0f, 150.0f, 100.0f},  // LANE
};
constexpr MissionSetup kDefaultSetup = {5, 500.0f, 150.0f, 30.0f};

const MissionSetup& SetupFor(int missionType) {
    // Any type outside the table gets the default row.
    if (missionType < 0 || missionType >= MissionType::Count)
        return kDefaultSetup;
    return kMissionSetups[missionType];
}

// Lane centres: the middle lane of the driver's side of the road.
constexpr float kStartLaneOffset = 4.8f;
// Where the chosen car is shown on the car-select screen.
constexpr float kCarSelectX = 1960.0f;
constexpr float kCarSelectY = 1904.0f;
constexpr float kStartHeading = 180.0f;
// Damage up to this wears nothing; the cap leaves a fifth of the powers.
constexpr int32_t kDamageFree = 1000;
constexpr int32_t kDamageCap = 9000;
constexpr float kBarricadeDistance = 32.0f;

float DriverSide() {
    return g_Profile.bRightDriver ? 1.0f : -1.0f;
}

bool MayDrive(int model) {
    // Owned models below the first rental need bHasCar, and rentals need a positive rent count.
    // Every other model is refused.
    if (model >= 0 && model < kFirstRentalCar)
        return g_Profile.bHasCar[model];
    if (model >= kFirstRentalCar && model <= kLastRentalCar)
        return g_Profile.iCarRent[model] > 0;
    return false;
}

}  // namespace

void CMap::StartRound() {
    g_bNowTurning = false;
    g_bEmergency = false;
    g_bPreparedForNext = false;
    g_bFlippedLastBarricades = false;
    g_iBlinker = 0;
    g_fSpeed = 0.0f;
    g_fSpeedLast = 0.0f;
    g_fSpeedMax = 0.0f;
    g_fBrakeTime = 0.0f;
    g_iPerfectTurn = 0;
    g_iSubMissionCount = 0;
    g_iAcquiredCoinForThisStage = 0;
    g_fTravelDistance = 0.0f;
    g_fDriftDistance = 0.0f;
    g_fTravelDistanceWhenSubMissionFinished = 0.0f;
    g_fTurnStartTime = 0.0f;
    g_fTravelTime = 0.0f;
    // Starts in Drive.
    g_iGear = 3;
    checkpoint.bVisible = false;

    const MissionSetup& setup = SetupFor(g_iMissionType);
    const bool truck = g_iMissionType == MissionType::Truck;
    g_iNoBlockPassed = 0;
    g_iNoBlockForMission = setup.blocks;
    if (truck)
        g_iCarMode = kTruckCar;

    g_fGasLeft = setup.fuel;
    g_fGasInitial = setup.fuel;

    player.a.Set(0.0f, 0.0f);
    player.v.Set(0.0f, 0.0f);
    player.fMissionDistance = 0.0f;
    opponent.fMissionDistance = 0.0f;

    // The route starts at junction (14, 20) with (14, 21) ahead and (14, 22) after it. Heading 180
    // gives the axis (0, 1) in StepPhysics, so the car faces +y.
    g_iCurX = kStartCellX;
    g_iCurY = kStartCellY;
    g_iDstX = kStartCellX;
    g_iDstY = kStartCellY + 1;
    g_iNxtX = kStartCellX;
    g_iNxtY = kStartCellY + 2;
    currDir.Set(2);
    nextDir.Set(2);
    // Marks the start junction as lying behind the car.
    g_iRelDirLast = Turn::Back;
    g_iRelDirCur = Turn::Straight;
    g_iRelDirNext = Turn::Straight;
    g_iSubMissionLane = -1;

    // A worn car loses power: from full at 1000 damage down to 0.2 at 9000.
    float condition = 1.0f;
    if (!truck) {
        int32_t damage = g_Profile.iCarDamage[g_iCarMode];
        if (damage > kDamageCap)
            damage = kDamageCap;
        if (damage > kDamageFree)
            condition = static_cast<float>(11000 - damage) * 0.0001f;
    }
    const CarSpec& spec = g_CarSpecs[g_iCarMode];
    const int32_t* upgrade = g_Profile.iUpgrade[g_iCarMode];
    // Base ability plus upgrade, scaled by wear.
    auto ability = [&](int which) {
        return condition * static_cast<float>(spec.abilities[which] + upgrade[which]);
    };
    // At full condition, an engine ability of 50 gives 4.4. A comfort ability of 45 gives a
    // comfort use of 2.0, and a fuel ability of 40 gives a fuel use of 1.0.
    g_fEnginePower = 2.9f + 0.03f * ability(kAbilityEngine);
    g_fBrakePower = 7.0f + 0.08f * ability(kAbilityBrake);
    g_fTirePower = 15.5f + 0.12f * ability(kAbilityTire);
    g_fComfortConsume = 170.0f / (40.0f + ability(kAbilityComfort));
    g_fFuelConsume = 60.0f / (20.0f + ability(kAbilityFuel));

    g_fScore = setup.gauge;
    // The stored record is scaled by 0.01 into gauge units; an unknown type gets 0.
    g_fScoreLast = g_iMissionType >= 0 && g_iMissionType < MissionType::Count
                       ? static_cast<float>(g_Profile.iRecord[g_iMissionType]) * 0.01f
                       : 0.0f;

    player.Reset();
    for (Car& car : cars)
        car.bVisible = false;

    // Starts on the driver's side in the middle lane, startOffset metres past the start junction
    // along +y.
    player.Place(g_iCarMode, kBlockSize * kStartCellX + DriverSide() * kStartLaneOffset,
                 kBlockSize * kStartCellY + setup.startOffset, kStartHeading);

    if (truck)
        opponent.m_type = kTruckCar;
    opponent.m_cx = player.m_cx;
    opponent.m_cy = player.m_cy;
    opponent.m_CarAngle = kStartHeading;
    opponent.v.Set(0.0f, 0.0f);
    opponent.fMissionDistance = 0.0f;

    poslist.Reset();
    driftlist.Clear();

    PlaceCenterSplits();
    const float X = kBlockSize * kStartCellX;
    const float Y = kBlockSize * kStartCellY;
    // This set goes to the start junction. PlaceBarricades, called from EnterNextBlock, swaps it
    // into the set behind and moves the other set to (14, 21).
    GObject* set = barricades + g_iNextBarricadeIndex;
    set[0].rec.center.Set(X, Y - kBarricadeDistance);
    set[1].rec.center.Set(X + kBarricadeDistance, Y);
    set[2].rec.center.Set(X, Y + kBarricadeDistance);
    set[3].rec.center.Set(X - kBarricadeDistance, Y);

    // The layout must be complete before EnterNextBlock reads the first turn from it.
    if (g_bOnlineMode) {
        // Both players drive the layout agreed in the room.
        for (int i = 0; i < kRoundDirections; ++i)
            infoCur.directions[i] = infoOnline.directions[i];
        for (int i = 0; i < kRoundTrafficWaves; ++i)
            infoCur.aicar[i] = infoOnline.aicar[i];
    } else {
        infoCur.iMissionType = g_iMissionType;
        infoCur.Generate();
    }

    g_iCurAICar = 0;
    g_iNoBlockPassed = 0;
    g_iRelDirLast = Turn::Back;
    g_iRelDirCur = Turn::Straight;
    g_iRelDirNext = Turn::Straight;

    // Reads the first turn and sets up the block toward (14, 21): barricades, far traffic and the
    // junction after it.
    EnterNextBlock();
}

void CMap::ResetForCarSelect() {
    checkpoint.bVisible = false;
    driver.bVisible = false;
    parking.bVisible = false;
    professor.bVisible = false;
    vecInertia.Set(0.0f, 0.0f);
    currDir.Set(0);

    for (Car& car : cars)
        car.bVisible = false;
    for (GObject& barricade : barricades)
        barricade.bVisible = false;

    player.Place(g_iCarMode, kCarSelectX + DriverSide() * kStartLaneOffset, kCarSelectY,
                 kStartHeading);
    // Shown with the brake on while the car stands on the select screen.
    player.bBrake = true;
}

void CMap::ChangeCar(int step) {
    // Only models 0..27 are ever offered; 28 is traffic only, 29 the truck.
    constexpr int kOfferedModels = kLastRentalCar + 1;
    const int start = g_iCarMode;
    int model = start;
    bool found = false;
    // Makes at most one pass over the offered models, wrapping past either end, and stops at the
    // first model MayDrive allows.
    for (int tries = 0; tries < kOfferedModels && !found; ++tries) {
        model += step;
        if (model > kLastRentalCar)
            model = 0;
        if (model < 0)
            model = kLastRentalCar;
        found = MayDrive(model);
    }
    // With nothing else to drive the selection stays as it is.
    if (!found || model == start)
        return;

    g_iCarMode = model;
    if (g_bOnlineMode) {
        // Between online rounds the car keeps its place on the road.
        player.SetType(model);
    } else {
        player.Place(model, kCarSelectX + DriverSide() * kStartLaneOffset, kCarSelectY,
                     kStartHeading);
        player.bBrake = true;
    }
}
