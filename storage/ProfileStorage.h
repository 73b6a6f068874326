#pragma once
#include <cstdint>

#include "storage/DefaultCloudStore.h"

// Ranges the game keeps the profile in; loading clamps stored values to them.
constexpr int kMaxDriverLevel = 9;
constexpr int kMaxUpgradeLevel = 10;
constexpr int kMaxCarDamage = 9000;
constexpr int kMinWheelSensitivity = -4;
constexpr int kMaxWheelSensitivity = 4;
// Play saturates counters and balances at the top of the int range, so
// loading keeps every value up to it.
constexpr int kMaxProfileCounter = INT32_MAX;
// The cloud mirror skips keys that begin with one of these (case-sensitive).
constexpr const char* kCloudSkippedPrefixes[] = {"/google", "Web", "com.", "google"};

// Number of keys a profile save writes.
constexpr int kProfileKeyCount = 205;

// Packs six upgrade levels into one stored value, four bits each.
int32_t PackUpgradeLevels(const int32_t levels[6]);
void UnpackUpgradeLevels(int32_t packed, int32_t levels[6]);

// A change of the cloud store seen on the main thread: while the profile has
// not been played, a server change or the initial sync copies the changed
// keys into the defaults and reloads the profile. True when it did.
bool AdoptCloudProfile(const CloudStoreChange& change);
