/*
 * Advances the player's car, the online opponent and the traffic by one frame and keeps the
 * round's measures current. The game mode decides whether throttle and brake come from input, are
 * forced or are ignored. Forces then build an acceleration, the tyres bend the velocity toward the
 * car's axis up to their grip, and the car turns and moves. Afterwards the distances to the
 * junctions, the drift checkpoint, the top speed and the mission gauge are recomputed from the new
 * position and time.
 */
#include <cmath>

#include "engine/world/CMap.h"
#include "engine/world/GameMode.h"

namespace {

constexpr float kDegToRad = 0.01745329f;
// Longest step the motion integrates; fuel is charged for the whole frame.
constexpr float kMaxStep = 0.05f;
// After this long the round is over: the car is braked to a stop.
constexpr float kRoundTimeLimit = 180.0f;

constexpr int kGearReverse = 1;
constexpr int kGearDrive = 3;

// Fuel use under throttle falls as the car gets faster.
float ThrottleFuelFactor(float speed) {
    if (speed < 5.0f)
        return 1.6f;
    if (speed < 10.0f)
        return 1.5f;
    if (speed < 15.0f)
        return 1.4f;
    if (speed < 20.0f)
        return 1.3f;
    if (speed < 25.0f)
        return 1.2f;
    if (speed < 30.0f)
        return 1.1f;
    return 1.0f;
}

}  // namespace

void CMap::StepPhysics(int gameMode, bool accel, bool brake, float dt, float steer) {
    // For example, a 0.1 s frame moves the car by 0.05 s worth, while fuel below is charged for
    // the full 0.1 s.
    const float h = dt > kMaxStep ? kMaxStep : dt;
    const float fc = g_fFuelConsume;
    const bool driving = gameMode == GameMode::Driving;
    const bool rollingOut =
        gameMode == GameMode::MissionSuccess || gameMode == GameMode::OnlineResult;

    g_bDrift = false;
    if (driving)
        g_fTravelTime += h;
    player.bBrake = false;
    const float wheel = (gameMode == GameMode::Countdown || driving) ? steer : 0.0f;
    // A broken brake ignores the pedal, but the forced braking below still applies.
    bool brakeOn = brake && g_iMissionType != MissionType::BrokenBrake;
    bool engineOn;

    if (driving) {
        // Past the limit the car is braked to a stop and still burns idle fuel while any is left.
        if (g_fTravelTime > kRoundTimeLimit) {
            brakeOn = true;
            engineOn = false;
            if (g_fGasLeft >= 0.0f)
                g_fGasLeft -= 0.2f * fc * dt;
        } else if (g_fGasLeft < 0.0f) {
            engineOn = false;
        } else if (accel) {
            engineOn = true;
            // Uses last frame's speed: at 12 the factor is 1.4, and from 30 up it is 1.0.
            g_fGasLeft -= ThrottleFuelFactor(g_fSpeedLast) * fc * dt;
        } else {
            engineOn = false;
            g_fGasLeft -= 0.2f * fc * dt;
        }
    } else if (gameMode == GameMode::Countdown) {
        // Revving on the line: the car only stays put while the brake is held.
        engineOn = true;
    } else if (rollingOut) {
        brakeOn = true;
        engineOn = false;
    } else {
        engineOn = accel;
    }

    float sinA, cosA;
    sincosf(player.m_CarAngle * kDegToRad, &sinA, &cosA);
    player.a.Set(0.0f, 0.0f);
    CarDirection.Set(sinA, -cosA);
    const float moveLength = player.v.Length();
    if (moveLength > 0.0f) {
        CarMoveDirection.Set(player.v.x / moveLength, player.v.y / moveLength);
    } else {
        CarMoveDirection.Set(0.0f, 0.0f);
    }
    Fengine = CarDirection;
    Fengine.Normalize();
    g_fSpeedLast = g_fSpeed;
    // s is the previous frame's speed, and every speed-dependent term below uses it.
    const float s = g_fSpeedLast;

    // Idle creep in gear.
    if (driving && s < 2.0f && g_fGasLeft > 0.0f) {
        if (g_iGear == kGearDrive)
            player.a.Add(Fengine);
        else if (g_iGear == kGearReverse)
            player.a.AddScaled(Fengine, -1.0f);
        if (!engineOn && !brakeOn)
            g_fGasLeft -= 0.8f * fc * dt;
    }

    if (g_fGasLeft < 0.0f)
        player.a.AddScaled(CarMoveDirection, -2.0f);

    if (brakeOn) {
        float deceleration = g_fBrakePower;
        if (rollingOut) {
            // While rolling out after a result, braking scales with speed, so the car eases to a
            // stop.
            deceleration = 0.5f * s;
        } else if (driving && s > 3.0f) {
            // Brake time counts only while driving above 3; the VIP escort gauge uses it.
            g_fBrakeTime += h;
        }
        player.a.AddScaled(CarMoveDirection, -deceleration);
        player.bBrake = true;
    } else if (engineOn) {
        if (g_iGear == kGearDrive)
            player.a.AddScaled(Fengine, g_fEnginePower);
        else if (g_iGear == kGearReverse)
            player.a.AddScaled(Fengine, -g_fEnginePower);
    }

    // Rolling resistance and air drag.
    float drag = -0.0015f * s - 0.07f;
    if (s > 0.1f)
        drag -= 0.2f / s;
    player.a.AddScaled(player.v, drag);

    // The tyres pull the velocity towards the car's axis, up to their grip.
    vecInertia = CarDirection;
    // The target is speed s along the car's axis, backwards in reverse; vecInertia is the change
    // needed to reach it.
    vecInertia.Scale(g_iGear == kGearReverse ? -s : s);
    vecInertia.AddScaled(player.v, -1.0f);
    vecDrift = vecInertia;
    const float slip = vecDrift.Length();
    // Tyre power 15.5 and h 0.05 give a grip of 0.775. A larger slip is cut to that length and
    // flags a drift.
    const float grip = g_fTirePower * h;
    if (slip > grip) {
        g_bDrift = true;
        vecDrift.Scale(grip / slip);
    }

    player.v.AddScaled(player.a, h);
    // The correction is added without scaling by h, because grip already includes h.
    player.v.Add(vecDrift);
    // Braking below 0.5 stops the car outright, so it does not creep back and forth.
    if (brakeOn && s < 0.5f)
        player.v.Set(0.0f, 0.0f);

    if (driving && g_bOnlineMode) {
        // Dead reckoning between the opponent's position messages.
        opponent.m_cx += opponent.v.x * h;
        opponent.m_cy += opponent.v.y * h;
        opponent.fAngluarDistance += h * opponent.v.Length() * opponent.fAngluarVelocity;
    }
    g_fSpeed = player.v.Length();

    if (driving || rollingOut) {
        player.m_WheelAngle = wheel * player.m_WheelFactor;
        // Steering turns the car in proportion to speed and the other way in reverse. In neutral
        // or park, or below 0.3, the heading holds.
        if (s > 0.3f) {
            if (g_iGear == kGearDrive)
                player.m_CarAngle += player.m_WheelAngle * s * h;
            else if (g_iGear == kGearReverse)
                player.m_CarAngle -= player.m_WheelAngle * s * h;
        }
        // Keeps the heading in 0..360, which FoldQuarter and the parking checks rely on.
        while (player.m_CarAngle > 360.0f)
            player.m_CarAngle -= 360.0f;
        while (player.m_CarAngle < 0.0f)
            player.m_CarAngle += 360.0f;

        player.m_x += player.v.x * h;
        player.m_y += player.v.y * h;
        player.fAngluarDistance += h * g_fSpeed * player.fAngluarVelocity;
        // Measured along the road towards the junction ahead.
        const float toJunction = currDir.x == 0
                                     ? fabsf(kBlockSize * static_cast<float>(g_iDstY) - player.m_y)
                                     : fabsf(kBlockSize * static_cast<float>(g_iDstX) - player.m_x);
        // Counts 140 m per passed block, plus 130, minus what is left to the junction ahead; 2
        // blocks with 40 m left give 370.
        player.fMissionDistance =
            kBlockSize * static_cast<float>(g_iNoBlockPassed) + 130.0f - toJunction;
        g_fTravelDistance += g_fSpeed * h;
        if (g_bDrift) {
            // Only the slip beyond the grip counts as drift distance.
            g_fDriftDistance += (slip - grip) * h;
            driftlist.Add(player.m_x, player.m_y, 180.0f - player.m_CarAngle);
        }
        player.UpdateCircles();
        sincosf(player.m_CarAngle * kDegToRad, &sinA, &cosA);
        // m_cx/m_cy is the point m_pitch ahead of m_x/m_y along the heading, and the grid cells
        // and junction distances use it.
        player.m_cx = player.m_x + player.m_pitch * sinA;
        player.m_cy = player.m_y - player.m_pitch * cosA;
        player.g_iCX = GridCell(player.m_cx);
        player.g_iCY = GridCell(player.m_cy);
    } else {
        // The countdown holds the car on the line; what it builds up it keeps.
        player.m_WheelAngle = 0.0f;
    }

    if (gameMode != GameMode::Countdown) {
        for (Car& car : cars)
            car.Step(h, player, barricades, cars);
    }

    // These distances feed UpdateBlockProgress and the lane and coin checks.
    g_cx = fabsf(kBlockSize * static_cast<float>(g_iCurX) - player.m_cx);
    g_cy = fabsf(kBlockSize * static_cast<float>(g_iCurY) - player.m_cy);
    g_dx = fabsf(kBlockSize * static_cast<float>(g_iDstX) - player.m_cx);
    g_dy = fabsf(kBlockSize * static_cast<float>(g_iDstY) - player.m_cy);

    if (g_iNoBlockPassed > g_iNoBlockForMission && g_iMissionType == MissionType::Drift &&
        g_fDriftDistance > 40.0f) {
        checkpoint.bVisible = true;
    }

    if (g_fSpeed > g_fSpeedMax)
        g_fSpeedMax = g_fSpeed;

    const float t = g_fTravelTime;
    switch (g_iMissionType) {
        case MissionType::Speed:
        case MissionType::Highway:
        case MissionType::Drift:
        case MissionType::Lane:
            // After 60 s the gauge reads 90.
            g_fScore = 150.0f - t;
            break;
        case MissionType::Fuel:
            // With 40 of 100 fuel left, the gauge reads 60.
            g_fScore = 150.0f * g_fGasLeft / g_fGasInitial;
            break;
        case MissionType::VipEscort:
            g_fScore =
                150.0f - g_fComfortConsume * (0.4f * t + g_fDriftDistance + 0.5f * g_fBrakeTime);
            break;
        case MissionType::Parking:
            g_fScore = 150.0f - 2.0f * t;
            break;
        case MissionType::BrokenBrake:
        case MissionType::Truck:
            g_fScore = 120.0f - t;
            break;
        default:
            break;
    }

    // Records this step's duration and heading in the heading history.
    poslist.Add(h, player.m_CarAngle);
}
