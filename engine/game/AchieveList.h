#pragma once
#include <cstdint>

constexpr int kAchieveSlots = 32;
constexpr int kAchieveRows = 24;

struct Achieve {
    int32_t iID;
    int32_t iType;
    int32_t iRequiredAmount;
    int32_t iReward;
    char achievementID[32];
    char cMessage[64];

    void Set(int id, int type, int requiredAmount, int reward, const char* achievementId,
             const char* message);
};

// The achievement table; rows 0..23 are filled by the constructor.
struct AchieveList {
    Achieve lists[kAchieveSlots];

    AchieveList();
};

// The profile statistic that achievements of `type` count, read now.
int32_t AchievementStat(int type);
