#pragma once
#include "engine/world/Geometry.h"

// The two overlap tests every collision and trigger of the world is made of.
struct CollisionTester {
    // Boxes that only touch overlap.
    bool RectsOverlap(const RectangleC& a, const RectangleC& b) const;
    // Strict: a circle whose nearest point is exactly radius away does not
    // overlap, and a circle of radius 0 never does.
    bool CircleOverlapsRect(const Circle& c, const RectangleC& r) const;
};

extern CollisionTester g_Collision;
