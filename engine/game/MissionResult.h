#pragma once
#include <cstdint>

// The result of the last round, read by the result screens.
struct MissionResult {
    int32_t iMissionType;
    int32_t iRecord;
    int32_t iLastRecord;
    int32_t iLastExp;
    int32_t iReward;
    int32_t iLastCoin;
    int32_t iLastGold;
    int32_t iAchievementID;
    int32_t iLastRating;
    int32_t iLastOppRating;
    bool bWon;
    bool bNewRecord;
    // The online round was lost on this device's own side (its connection,
    // or the process, stood still past the silence limit): the result
    // screen does not say that the opponent left.
    bool bConnectionLost;
    char strRecord[32];
    char strLastRecord[32];

    void Reset();
    void Set(int missionType, int record);
};
