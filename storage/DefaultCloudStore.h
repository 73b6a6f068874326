#pragma once
#include <string>
#include <vector>

#include "db/CloudKeyValueStore.h"

// The process's default cloud store, or null when there is none (no server
// configured).
CloudKeyValueStore* DefaultCloudStore();
void SetDefaultCloudStore(CloudKeyValueStore* store);

// An external change of the cloud store as its notification carries it; the
// reason may be missing.
struct CloudStoreChange {
    bool bHasReason = false;
    int64_t reason = 0;
    std::vector<std::string> changedKeys;
};
