#pragma once

// The small value types of the flat driving world: positions are (x, y)
// metres on the ground, headings are degrees.

struct Vector2 {
    float x;
    float y;

    // Leaves the components unset: every user assigns before reading.
    Vector2() {}
    Vector2(float ax, float ay) : x(ax), y(ay) {}

    Vector2& Set(float ax, float ay) {
        x = ax;
        y = ay;
        return *this;
    }
    void Rotate(float degrees);
    // No guard for the zero vector: it has no direction to keep.
    void Normalize();
    float Length() const;
    float DistanceSquared(float px, float py) const {
        float dx = px - x;
        float dy = py - y;
        return dx * dx + dy * dy;
    }
    void Add(const Vector2& v) {
        x += v.x;
        y += v.y;
    }
    void AddScaled(const Vector2& v, float s) {
        x += v.x * s;
        y += v.y * s;
    }
    void Scale(float s) {
        x *= s;
        y *= s;
    }
};

struct Circle {
    Vector2 center;
    float radius;

    Circle() {}
    void Set(float x, float y, float r) {
        center.Set(x, y);
        radius = r;
    }
};

// Axis-aligned box; never rotated.
struct RectangleC {
    Vector2 center;
    float halfwidth;
    float halfheight;

    RectangleC() {}
    void Set(float cx, float cy, float hw, float hh) {
        center.Set(cx, cy);
        halfwidth = hw;
        halfheight = hh;
    }
};

// Something standing in the world: barricade, centre split, checkpoint,
// figure or parking zone. Drawn and tested only while visible.
struct GObject {
    bool bVisible = true;
    RectangleC rec;
};
