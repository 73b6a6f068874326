/*
 * Holds the vector operations that need cmath: rotation, normalising and length.
 */
#include "engine/world/Geometry.h"

#include <cmath>

void Vector2::Rotate(float degrees) {
    // 0.01745329 is π / 180; positive degrees turn +x towards +y.
    const float a = degrees * 0.01745329f;
    float s, c;
    sincosf(a, &s, &c);
    const float nx = x * c - y * s;
    const float ny = x * s + y * c;
    x = nx;
    y = ny;
}

void Vector2::Normalize() {
    const float len = Length();
    x /= len;
    y /= len;
}

float Vector2::Length() const {
    return sqrtf(x * x + y * y);
}
