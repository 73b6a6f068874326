#pragma once

// The gold piece that flies to the counter after an online win.
struct MovingGold {
    float fX;
    float fY;
    bool bVisible;
    float fAliveTime;

    void Start() {
        bVisible = true;
        fAliveTime = 0;
    }
    void Update(float dt);
};
