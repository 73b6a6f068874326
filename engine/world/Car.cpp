/*
 * Runs one traffic car. Spawn sets up a slot from the model table and places it on a lane. Step
 * then moves it each frame: it accelerates up to its top speed while IsPathClear finds the
 * look-ahead box empty, and calls BrakeStop otherwise. Step reads the velocity, acceleration and
 * boxes that Spawn sets, so Spawn must run first.
 */
#include "engine/world/Car.h"

#include <cmath>

#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/CollisionTester.h"
#include "engine/world/PlayerProfile.h"
#include "engine/world/SCar.h"

namespace {

float Clamp(float value, float limit) {
    return value < -limit ? -limit : (value > limit ? limit : value);
}

}  // namespace

// Starts hidden, so CMap::AddTrafficCar sees the slot as free.
Car::Car() : bVisible(false), index(-1), vMax(12.0f) {
    rec.Set(0.0f, 0.0f, 0.0f, 0.0f);
    v.Set(0.0f, 0.0f);
}

void Car::Spawn(int slot, int model, int cellX, int cellY, const Direction& d, int lane,
                int accelKmhPerS, int speedKmh, float distance, int topKmh) {
    bVisible = true;
    index = slot;
    // Speeds arrive in km/h and are stored in m/s: 38 km/h gives about 10.6 m/s, and 0 leaves vMax
    // at 0, which Step treats as parked.
    vMax = static_cast<float>(topKmh) / 3.6f;
    iLane = lane;
    iType = model;
    iTex = model;
    bBrake = false;
    angle = 90 * d.GetAngleIndex();

    const CarSpec& spec = g_CarSpecs[model];
    fWheelHeight = spec.wheelHeight;
    fWheelFront = spec.wheelFront;
    fWheelBack = spec.wheelBack;
    fWheelWidthRatio = spec.wheelWidthRatio;
    fAngluarDistance = 0.0f;
    fAngluarVelocity = 50.0f / spec.wheelHeight;

    dir.Set(static_cast<float>(d.x), static_cast<float>(d.y));
    a = dir;
    a.Scale(static_cast<float>(accelKmhPerS) / 3.6f);
    v = dir;
    v.Scale(static_cast<float>(speedKmh) / 3.6f);

    // Keep to the player's side of the road: left for right-hand drive.
    const float side = g_Profile.bRightDriver ? -1.0f : 1.0f;
    // Lane 0 sits 1.6 m from the centre line and lane 2 sits 8.0 m away, applied across dir. For
    // dir (1, 0), lane 0 and side 1, the car lands at y + 1.6.
    const float laneOffset = 1.6f + 3.2f * static_cast<float>(lane);
    rec.center.Set(140.0f * static_cast<float>(cellX), 140.0f * static_cast<float>(cellY));
    rec.center.AddScaled(dir, distance);
    rec.center.x += side * (-laneOffset * dir.y);
    rec.center.y += side * (laneOffset * dir.x);

    if (dir.x == 0.0f) {
        rec.halfwidth = spec.halfWidth;
        rec.halfheight = spec.halfLength;
    } else {
        rec.halfwidth = spec.halfLength;
        rec.halfheight = spec.halfWidth;
    }
    future.halfwidth = rec.halfwidth + 3.0f * fabsf(dir.x);
    future.halfheight = rec.halfheight + 3.0f * fabsf(dir.y);
}

bool Car::IsPathClear(const SCar& player, const GObject* barricades, const Car* cars) {
    future.center = rec.center;
    future.center.AddScaled(dir, 4.0f);
    future.center.AddScaled(v, 0.3f);

    // The player blocks the path only when circle 0 and at least one of circles 1 to 3 overlap the
    // box.
    if (g_Collision.CircleOverlapsRect(player.circleCur[0], future)) {
        for (int i = 1; i < 4; ++i) {
            if (g_Collision.CircleOverlapsRect(player.circleCur[i], future)) {
                return false;
            }
        }
    }
    for (int i = 0; i < kBarricadeCount; ++i) {
        if (barricades[i].bVisible && g_Collision.RectsOverlap(barricades[i].rec, future)) {
            return false;
        }
    }
    for (int i = 0; i < kTrafficSlots; ++i) {
        if (i != index && cars[i].bVisible && g_Collision.RectsOverlap(cars[i].rec, future)) {
            return false;
        }
    }
    return true;
}

void Car::BrakeStop(float dt) {
    bBrake = true;
    v.AddScaled(dir, -7.0f * dt);
    // Components under 1 m/s snap to zero, so braking never pushes the car backwards. For example,
    // 0.8 less 7 × 0.016 is 0.69, which becomes 0.
    if (fabsf(v.x) < 1.0f)
        v.x = 0.0f;
    if (fabsf(v.y) < 1.0f)
        v.y = 0.0f;
}

void Car::Step(float dt, const SCar& player, const GObject* barricades, const Car* cars) {
    if (!bVisible) {
        return;
    }
    bBrake = false;
    // Parked cars never move.
    if (vMax < 1.0f) {
        return;
    }
    if (IsPathClear(player, barricades, cars)) {
        v.AddScaled(a, dt);
        v.x = Clamp(v.x, vMax);
        v.y = Clamp(v.y, vMax);
    } else {
        BrakeStop(dt);
    }
    rec.center.AddScaled(v, dt);
    // Velocity stays along the axis-aligned dir, so one component is zero and |v.x + v.y| is the
    // speed.
    fAngluarDistance += fabsf(v.x + v.y) * dt * fAngluarVelocity;
}
