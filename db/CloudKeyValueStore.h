#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/Database.h"
#include "platform/MainQueue.h"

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

// The name of a player's copy on the server: a hash of the store id, so
// neither the name nor anything the server shows gives the id away, and only
// who knows the id finds the copy.
std::string CloudCopyName(const std::string& storeId);

// The cloud store kept in the realtime database under "Profiles" /
// CloudCopyName(storeId). Changes made by other devices are reported; this
// device's own are not. The keys set in one turn of the main queue go out
// together as the whole copy, so whatever else the copy held (left by a
// faulty client, or too much of it) never blocks this device's backup.
class DatabaseCloudStore : public CloudKeyValueStore {
public:
    // storeId names the player's copy and must stay secret: whoever knows it
    // can read and write the copy. It is never logged.
    DatabaseCloudStore(db::Database& database, MainQueue& queue, const std::string& storeId);
    ~DatabaseCloudStore() override;

    void SetObject(const std::string& key, const db::DbValue& value) override;
    db::DbValue ObjectForKey(const std::string& key) const override;
    bool Synchronize() override;
    void SetChangeCallback(ChangeCallback callback) override;

private:
    void OnValue(const db::DbValue& value);
    void WriteCopy();

    db::DatabaseReference ref_;
    MainQueue& queue_;
    // Cleared on destruction, so a queued write of the copy does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool writeQueued_ = false;
    // This device's view, what it set itself, and the server's as last
    // reported.
    std::map<std::string, db::DbValue> values_;
    std::map<std::string, db::DbValue> own_;
    std::map<std::string, db::DbValue> server_;
    ChangeCallback callback_;
    bool synced_ = false;
};
