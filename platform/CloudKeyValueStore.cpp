/*
 * Mirrors one player's key-value profile under Profiles/storeId. SetObject updates the local map
 * at once and writes the key out; OnValue merges each snapshot the server reports into the local
 * map. A per-key count of writes still in flight makes OnValue skip those keys, so the server's
 * echo of an older write never overwrites a newer local value. Keys changed elsewhere go to the
 * change callback.
 */
#include "platform/CloudKeyValueStore.h"

#include "engine/system/Log.h"

DatabaseCloudStore::DatabaseCloudStore(db::Database& database, std::string storeId)
    : ref_(database.Reference("Profiles").Child(storeId)),
      pending_(std::make_shared<std::map<std::string, int>>()) {
    // The observer captures this; the destructor removes every observer on the reference first.
    ref_.ObserveValue([this](const db::DbSnapshot& snapshot) { OnValue(snapshot.value); });
}

DatabaseCloudStore::~DatabaseCloudStore() {
    ref_.RemoveAllObservers();
}

void DatabaseCloudStore::SetObject(const std::string& key, const db::DbValue& value) {
    // Only leaf values are stored: a node would nest a tree under the key.
    if (!db::IsValidKey(key) || value.IsNode()) {
        sys::Log("cloud store: key \"%s\" cannot be stored", key.c_str());
        return;
    }
    if (value.IsNull()) {
        values_.erase(key);
    } else {
        values_[key] = value;
    }
    // Two quick writes of a key raise its count to 2. A snapshot that arrives after the first
    // write is acknowledged still sees 1, so it cannot undo the second.
    ++(*pending_)[key];
    // The callback holds the shared count map rather than this, so it may complete after the store
    // is gone.
    ref_.Child(key).SetValue(value, [pending = pending_, key](const db::MaybeError& error) {
        if (--(*pending)[key] <= 0) {
            pending->erase(key);
        }
        if (error) {
            sys::Log("cloud store: saving \"%s\" failed: %s", key.c_str(), error->message.c_str());
        }
    });
}

db::DbValue DatabaseCloudStore::ObjectForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? db::DbValue() : it->second;
}

bool DatabaseCloudStore::Synchronize() {
    return true;
}

void DatabaseCloudStore::SetChangeCallback(ChangeCallback callback) {
    callback_ = std::move(callback);
}

void DatabaseCloudStore::OnValue(const db::DbValue& value) {
    std::vector<std::string> changed;
    std::map<std::string, db::DbValue> now;
    for (const auto& [key, child] : value.children()) {
        if (!child.IsNode()) {
            now[key] = child;
        }
    }
    for (const auto& [key, child] : now) {
        if (pending_->count(key)) {
            continue;
        }
        auto it = values_.find(key);
        if (it == values_.end() || it->second != child) {
            values_[key] = child;
            changed.push_back(key);
        }
    }
    for (auto it = values_.begin(); it != values_.end();) {
        if (!now.count(it->first) && !pending_->count(it->first)) {
            changed.push_back(it->first);
            it = values_.erase(it);
        } else {
            ++it;
        }
    }
    // The first snapshot reports InitialSync, and every later one reports ServerChange.
    int reason = synced_ ? ServerChange : InitialSync;
    synced_ = true;
    if (!changed.empty() && callback_) {
        callback_(reason, changed);
    }
}
