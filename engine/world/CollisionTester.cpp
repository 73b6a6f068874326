/*
 * Implements the two axis-aligned overlap tests. Boxes are compared edge against edge. Circles are
 * first rejected by their bounding box, then tested by their distance to the box's nearest point.
 */
#include "engine/world/CollisionTester.h"

CollisionTester g_Collision;

bool CollisionTester::RectsOverlap(const RectangleC& a, const RectangleC& b) const {
    if (a.center.x - a.halfwidth > b.center.x + b.halfwidth)
        return false;
    if (a.center.x + a.halfwidth < b.center.x - b.halfwidth)
        return false;
    if (a.center.y - a.halfheight > b.center.y + b.halfheight)
        return false;
    if (a.center.y + a.halfheight < b.center.y - b.halfheight)
        return false;
    return true;
}

bool CollisionTester::CircleOverlapsRect(const Circle& c, const RectangleC& r) const {
    const float left = r.center.x - r.halfwidth;
    const float right = r.center.x + r.halfwidth;
    const float bottom = r.center.y - r.halfheight;
    const float top = r.center.y + r.halfheight;
    if (c.center.x + c.radius < left)
        return false;
    if (c.center.x - c.radius > right)
        return false;
    if (c.center.y + c.radius < bottom)
        return false;
    if (c.center.y - c.radius > top)
        return false;
    // Clamping the centre into the box gives its nearest point. A circle at (3, 0) with radius 2
    // against a unit box at the origin gets (1, 0) and distance² 4, which is not below 4, so it
    // does not overlap.
    float px = c.center.x < left ? left : (c.center.x > right ? right : c.center.x);
    float py = c.center.y < bottom ? bottom : (c.center.y > top ? top : c.center.y);
    return c.center.DistanceSquared(px, py) < c.radius * c.radius;
}
