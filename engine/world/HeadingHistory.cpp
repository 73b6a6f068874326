#include "engine/world/HeadingHistory.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kAngleSlots = 10;
constexpr int kSkidSlots = 50;

float WrapHeading(float angle) {
    while (angle > 360.0f)
        angle -= 360.0f;
    while (angle < 0.0f)
        angle += 360.0f;
    return angle;
}

}  // namespace

void CarAngleList::Reset() {
    for (int i = 0; i < kAngleSlots; ++i) {
        fTime[i] = 0.15f;
        fAngle[i] = 180.0f;
    }
}

void CarAngleList::Add(float dt, float angle) {
    index = index > kAngleSlots - 2 ? 0 : index + 1;
    fTime[index] = dt;
    fAngle[index] = angle;
}

float CarAngleList::GetPastAngle(float seconds) const {
    // Walk back from the newest sample until the samples cover `seconds`.
    float before = 0.0f;
    int i = index;
    for (int n = 0; n < kAngleSlots; ++n) {
        const float covered = before + fTime[i];
        if (covered > seconds) {
            // The oldest sample has no older neighbour to blend with (the one
            // before it in the ring is the newest): its heading is the best
            // guess we have.
            if (n == kAngleSlots - 1)
                return fAngle[i];
            const int j = i == 0 ? kAngleSlots - 1 : i - 1;
            float a = fAngle[i];
            float b = fAngle[j];
            // Blend across the 0/360 seam the short way round.
            if (fabsf(b - a) > 180.0f) {
                if (a > b)
                    a -= 360.0f;
                else
                    b -= 360.0f;
            }
            const float result =
                ((covered - seconds) * a + (seconds - before) * b) / (covered - before);
            return WrapHeading(result);
        }
        before = covered;
        i = i == 0 ? kAngleSlots - 1 : i - 1;
    }
    // Short frames (above 110 Hz): ten samples do not reach that far back.
    // After the walk i is back at the newest; the oldest is the one after it.
    return fAngle[index == kAngleSlots - 1 ? 0 : index + 1];
}

void TireSkidList::Clear() {
    memset(static_cast<void*>(this), 0, sizeof *this);
}

void TireSkidList::Add(float x, float y, float angle) {
    index = index > kSkidSlots - 2 ? 0 : index + 1;
    driftinfos[index].fX = x;
    driftinfos[index].fY = y;
    driftinfos[index].fAngle = angle;
}
