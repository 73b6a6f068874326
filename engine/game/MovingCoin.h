#pragma once

// The coin that flies to the counter when one is picked up.
struct MovingCoin {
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
