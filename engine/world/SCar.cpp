/*
 * Places a driven car on the junction grid and keeps its collision circles in world coordinates.
 * Place sets the pose and model, builds car-frame circles from the model's half length and width,
 * and puts the pivot behind the centre. UpdateCircles turns those circles about the pivot into
 * circleCur, which IsOffRoad tests against the road strips and crossing of the nearest junction.
 */
#include "engine/world/SCar.h"

#include <cmath>
#include <cstring>

#include "engine/world/CarSpecs.h"

int32_t GridCell(float coordinate) {
    // Junctions are 140 units apart: x = 210 gives 1.5 and so cell 2, while x = 69 gives cell 0.
    return static_cast<int32_t>(lroundf(coordinate / 140.0f));
}

SCar::SCar() {
    // Zero, as the world that holds it starts: the owner copies a fresh car
    // over its zero-filled members, and nothing may come out indeterminate.
    memset(static_cast<void*>(this), 0, sizeof *this);
    m_eye = 1.1f;
    m_eyeheight = 1.2f;
}

void SCar::Reset() {
    m_CarAngle = 0.0f;
    m_WheelAngle = 0.0f;
    for (int i = 0; i < 4; ++i) {
        circleOrg[i].Set(0.0f, 0.0f, 0.0f);
        circleCur[i].Set(0.0f, 0.0f, 0.0f);
    }
}

void SCar::Place(int type, float x, float y, float heading) {
    m_cx = x;
    m_cy = y;
    g_iCX = GridCell(x);
    g_iCY = GridCell(y);
    m_CarAngle = heading;

    // The model's own values: texture, eye, steering, pivot and wheels.
    SetType(type);
    bBrake = false;

    const CarSpec& spec = g_CarSpecs[type];
    const float hl = spec.halfLength;
    const float hw = spec.halfWidth;
    // With halfLength 2.2 and halfWidth 0.9, circle 0 has radius about 2.38 at the centre, and
    // circles 2 and 3 have radius 0.9 at y = -1.3 and 1.3.
    circleOrg[0].Set(0.0f, 0.0f, sqrtf(hl * hl + hw * hw));
    circleOrg[1].Set(0.0f, 0.0f, hw);
    circleOrg[2].Set(0.0f, hw - hl, hw);
    circleOrg[3].Set(0.0f, hl - hw, hw);
    m_fHalfWidth = hw;

    float s, c;
    // Degrees to radians; at heading 0 the pivot is (x, y + pitch).
    sincosf(heading * 0.01745329f, &s, &c);
    m_x = x - m_pitch * s;
    m_y = y + m_pitch * c;
    UpdateCircles();
}

void SCar::SetType(int type) {
    const CarSpec& spec = g_CarSpecs[type];
    m_type = type;
    m_iTex = spec.texture;
    m_eye = spec.eye;
    m_eyeheight = spec.eyeHeight;
    m_WheelFactor = spec.wheelFactor;
    m_pitch = spec.pitch;
    fWheelHeight = spec.wheelHeight;
    fWheelFront = spec.wheelFront;
    fWheelBack = spec.wheelBack;
    fWheelWidthRatio = spec.wheelWidthRatio;
    fAngluarDistance = 0.0f;
    fAngluarVelocity = 50.0f / spec.wheelHeight;
}

void SCar::UpdateCircles() {
    for (int i = 0; i < 4; ++i) {
        // Car-frame centres are shifted by -m_pitch so they are measured from the pivot, then
        // rotated by the heading and added to it.
        vec.Set(circleOrg[i].center.x, circleOrg[i].center.y - m_pitch);
        vec.Rotate(m_CarAngle);
        circleCur[i].Set(m_x + vec.x, m_y + vec.y, circleOrg[i].radius);
    }
    vec.Set(0.0f, -m_pitch);
    vec.Rotate(m_CarAngle);
    circleDanger.Set(m_x + vec.x, m_y + vec.y, 2.5f);
}

namespace {

bool InsideCorridorX(const Circle& c, float X) {
    return X - 10.0f < c.center.x - c.radius && c.center.x + c.radius < X + 10.0f;
}

bool InsideCorridorY(const Circle& c, float Y) {
    return Y - 10.0f < c.center.y - c.radius && c.center.y + c.radius < Y + 10.0f;
}

bool InsideDiamond(const Circle& c, float X, float Y) {
    return fabsf(c.center.x - X) + fabsf(c.center.y - Y) < 20.0f - c.radius;
}

}  // namespace

bool SCar::IsOffRoad() const {
    // If circle 0 lies wholly inside either 20-wide strip through the junction, the car is on the
    // road. Otherwise it is off the road when any of circles 1..3 lies outside both strips and the
    // crossing's diamond. E.g. with the junction at (140, 140), a radius-0.9 circle at (150, 152)
    // fits neither strip, and 10 + 12 is not below 19.1, so the car is off the road.
    const float X = static_cast<float>(140 * g_iCX);
    const float Y = static_cast<float>(140 * g_iCY);
    if (InsideCorridorX(circleCur[0], X) || InsideCorridorY(circleCur[0], Y)) {
        return false;
    }
    for (int i = 1; i < 4; ++i) {
        const Circle& c = circleCur[i];
        if (!InsideCorridorX(c, X) && !InsideCorridorY(c, Y) && !InsideDiamond(c, X, Y)) {
            return true;
        }
    }
    return false;
}
