#pragma once
#include <cstdint>

// Scroll and page state of the menu screens, kept between visits.

struct TabInfoProfile {
    int32_t iSubMenu = 0;
    char sName1[256] = {};
    char sName2[256] = {};
    char sName3[256] = {};
    char sData1[256] = {};
    char sData2[256] = {};
    char sData3[256] = {};

    // Pages wrap: left of the first is the last.
    void Step(int delta);
};

struct TabInfoCargo {
    float fScroll = -340;
    float fDrag = 0;
};

struct TabInfoStore {
    float fScroll = -130;
    float fDrag = 0;
};

struct TabInfoOption {
    float fScroll = -130;
    float fDrag = 0;
};
