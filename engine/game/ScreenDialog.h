#pragma once
#include <cstdint>

// The open confirmation dialog or notice.
struct ScreenDialog {
    bool bQuestion;
    char str1[256];
    char str2[256];
    int32_t iActionType;
    int32_t iInfo1;
    int32_t iInfo2;

    ScreenDialog();
};
