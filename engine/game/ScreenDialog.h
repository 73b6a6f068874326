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
    // Stores the kind and its numbers and empties both lines.
    void Set(bool question, int kind, int info1, int info2);
};

// Kinds of ScreenDialog::iActionType; questions and notices are numbered apart.
namespace DialogQuestion {
enum : int32_t {
    BuyCar = 0,
    UpgradeCar = 1,
    BuyCoins = 2,
    CoinsShort = 4,
    GoldShort = 5,
    RentCar = 6
};
}
namespace DialogNotice {
enum : int32_t { GoldShort = 0, UpgradeMax = 1, LevelTooLow = 2 };
}
