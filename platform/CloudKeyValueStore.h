#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"

// Why the cloud store's content changed under us.
namespace CloudChangeReason {
enum : int64_t { ServerChange = 0, InitialSync = 1, QuotaViolation = 2, AccountChange = 3 };
}

// An external change of the cloud store as its notification carries it. The
// reason may be missing.
struct CloudStoreChange {
    bool bHasReason = false;
    int64_t reason = 0;
    std::vector<std::string> changedKeys;
};

// The cloud key-value store the profile is mirrored into. A served store
// comes with the online server; with no server configured there is none.
class CloudKeyValueStore {
public:
    using ChangeObserver = std::function<void(const CloudStoreChange&)>;

    virtual ~CloudKeyValueStore() = default;

    virtual bool objectForKey(const std::string& key, StoredValue* value) const = 0;
    virtual void setObject(const StoredValue& value, const std::string& key) = 0;
    virtual void synchronize() = 0;
    // The observer may be called on any thread.
    virtual void SetChangeObserver(ChangeObserver observer) = 0;
};

// The default cloud store, or null when there is none.
CloudKeyValueStore* DefaultCloudStore();
void SetDefaultCloudStore(CloudKeyValueStore* store);
