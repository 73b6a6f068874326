#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"

// The cloud key-value store that mirrors the player profile between devices.
class CloudKeyValueStore {
public:
    // Why the store changed from outside.
    enum ChangeReason { ServerChange = 0, InitialSync = 1, QuotaViolation = 2, AccountChange = 3 };
    // Runs on the main thread with the keys that changed.
    using ChangeCallback = std::function<void(int reason, const std::vector<std::string>& keys)>;

    virtual ~CloudKeyValueStore() = default;
    virtual void SetObject(const std::string& key, const db::DbValue& value) = 0;
    // Null when the store does not hold the key.
    virtual db::DbValue ObjectForKey(const std::string& key) const = 0;
    // Writes go out as they are made; true when the store is usable.
    virtual bool Synchronize() = 0;
    virtual void SetChangeCallback(ChangeCallback callback) = 0;
};

// The cloud store kept in the realtime database under "Profiles"/storeId.
// Changes made by other devices are reported; this device's own are not.
class DatabaseCloudStore : public CloudKeyValueStore {
public:
    // storeId names the player's copy; it should be hard to guess, since
    // whoever knows it can read and write the copy.
    DatabaseCloudStore(db::Database& database, std::string storeId);
    ~DatabaseCloudStore() override;

    void SetObject(const std::string& key, const db::DbValue& value) override;
    db::DbValue ObjectForKey(const std::string& key) const override;
    bool Synchronize() override;
    void SetChangeCallback(ChangeCallback callback) override;

private:
    void OnValue(const db::DbValue& value);

    db::DatabaseReference ref_;
    // This device's view, and the server's as last reported.
    std::map<std::string, db::DbValue> values_;
    std::map<std::string, db::DbValue> server_;
    ChangeCallback callback_;
    bool synced_ = false;
};
