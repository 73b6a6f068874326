#pragma once
#include <cstdint>

// The grade shown after a junction: 0, 1, or 2 for a perfect turn.
struct EffectTurn {
    float fX;
    float fY;
    bool bVisible;
    float fAliveTime;
    int32_t iRate;

    void Start() {
        bVisible = true;
        fAliveTime = 0;
    }
    void Update(float dt);
};
