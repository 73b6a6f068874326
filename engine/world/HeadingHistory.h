#pragma once
#include <cstdint>

// The last ten headings of the player's car, for the chase camera's lag.
struct CarAngleList {
    // Slot of the newest sample.
    int32_t index;
    // Length of the step that ended with each sample.
    float fTime[10];
    float fAngle[10];

    void Reset();
    void Add(float dt, float angle);
    // The heading the car had `seconds` ago, interpolated.
    float GetPastAngle(float seconds) const;
};

struct DriftInfo {
    // The pivot when the mark was laid.
    float fX;
    float fY;
    // 180 − the car's heading then.
    float fAngle;
};

// The last 50 skid marks.
struct TireSkidList {
    int32_t index;
    DriftInfo driftinfos[50];

    void Clear();
    void Add(float x, float y, float angle);
};
