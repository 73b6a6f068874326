#pragma once
#include <cstdint>

#include "engine/world/Direction.h"
#include "engine/world/Geometry.h"

struct SCar;

constexpr int kTrafficSlots = 64;

// One traffic slot. A traffic car drives straight along one lane at a steady
// speed and brakes hard when something is in its way; it never turns.
struct Car {
    // The slot is in use: drawn, moving and colliding.
    bool bVisible;
    bool bBrake;
    int32_t index;
    int32_t iType;
    int32_t iTex;
    // Lane 0..2 counted from the centre line.
    int32_t iLane;
    // 90 × the heading index of its direction.
    int32_t angle;
    float vMax;
    float fAngluarDistance;
    float fAngluarVelocity;
    float fWheelHeight;
    float fWheelFront;
    float fWheelBack;
    float fWheelWidthRatio;
    Vector2 a;
    Vector2 v;
    // Grid direction as floats.
    Vector2 dir;
    RectangleC rec;
    // Look-ahead box for braking.
    RectangleC future;

    Car();

    void Spawn(int slot, int model, int cellX, int cellY, const Direction& d, int lane,
               int accelKmhPerS, int speedKmh, float distance, int topKmh);
    void Step(float dt, const SCar& player, const GObject* barricades, const Car* cars);
    bool IsPathClear(const SCar& player, const GObject* barricades, const Car* cars);
    void BrakeStop(float dt);
};
