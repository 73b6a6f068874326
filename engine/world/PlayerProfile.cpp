/*
 * Zero-fills the global profile and detects a profile with no recorded progress.
 */
#include "engine/world/PlayerProfile.h"

#include <cstring>

PlayerProfile g_Profile;

PlayerProfile::PlayerProfile() {
    memset(static_cast<void*>(this), 0, sizeof *this);
    // Set after the memset, which would otherwise clear it.
    bAccelDisabled = true;
}

bool PlayerProfile::IsEmpty() const {
    if (iGold > 0 || iCoin > 0 || iTravelDistance > 0 || iDriverExp > 0 || iDriverLevel > 0 ||
        iPerfectTurn > 0 || iSubMission > 0) {
        return false;
    }
    // Car slot 0 is skipped, so owning only it still counts as empty.
    for (int car = 1; car < kProfileCarSlots; ++car) {
        if (bHasCar[car])
            return false;
    }
    return true;
}
