// The small flights of the HUD: a coin onto the round's stack, a gold piece
// up the screen after an online win, and the grade of a well-taken turn.
#include "engine/game/EffectTurn.h"
#include "engine/game/MovingCoin.h"
#include "engine/game/MovingGold.h"

void MovingCoin::Update(float dt) {
    if (!bVisible) {
        return;
    }
    const float t = fAliveTime + dt;
    fAliveTime = t;
    if (t > 0.5f) {
        bVisible = false;
        return;
    }
    // From 100 left and 150 below the stack, up to 120 above it, down onto it.
    fX = 200.0f * t - 100.0f;
    fY = 3000.0f * (t - 0.3f) * (t - 0.3f) - 120.0f;
}

void MovingGold::Update(float dt) {
    if (!bVisible) {
        return;
    }
    const float t = fAliveTime + dt;
    fAliveTime = t;
    if (t > 1.0f) {
        bVisible = false;
        return;
    }
    fX = 120.0f - 100.0f * t;
    fY = 2000.0f * (t - 0.9f) * (t - 0.9f);
}

void EffectTurn::Update(float dt) {
    if (!bVisible) {
        return;
    }
    const float t = fAliveTime + dt;
    fAliveTime = t;
    if (t > 2.0f) {
        bVisible = false;
        return;
    }
    // Pops up from below, overshoots at 0.4 s and rests from 0.5 s.
    fY = t <= 0.5f ? 2000.0f * (t - 0.4f) * (t - 0.4f) - 20.0f : 0.0f;
}
