/*
 * Reset clears the result before a round. Set stores the round's mission and score and, for a
 * mission in range, compares the score with the profile's record and saves it when it is beaten.
 */
#include "engine/game/MissionResult.h"

#include "engine/world/PlayerProfile.h"
#include "engine/world/RoundInfo.h"

void MissionResult::Reset() {
    iMissionType = -1;
    iRecord = -1;
    iLastRecord = -1;
    iAchievementID = -1;
    bNewRecord = false;
    bConnectionLost = false;
}

void MissionResult::Set(int missionType, int record) {
    iMissionType = missionType;
    iRecord = record;
    // An unknown mission has no stored record, so 0 is reported as the last one.
    if (missionType < 0 || missionType >= MissionType::Count) {
        iLastRecord = 0;
        bNewRecord = false;
        return;
    }
    const int32_t stored = g_Profile.iRecord[missionType];
    iLastRecord = stored;
    // Higher is better; matching the stored record is no new record.
    bNewRecord = stored < 1 || stored < record;
    if (bNewRecord) {
        g_Profile.iRecord[missionType] = record;
    }
}
