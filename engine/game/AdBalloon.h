#pragma once
#include <cstdint>

// The reward offer floating over the online result screen.
struct AdBalloon {
    bool musicDisabled;
    bool bLive;
    bool bRewardMode;
    bool bCashItem;
    bool bMessaging;
    // Set by the platform's reward callback.
    bool bWatched;
    int32_t iAmount;
    float fTime;
    // Height as a fraction of the screen height, 0 = top edge.
    float fY;
    char str1[256];
    char str2[256];
    // The player accepted the video offer and its reward has not been paid:
    // the one reward a completed video may still pay.
    bool bRewardPending;

    void Clear();
    void Update(float dt);
};
