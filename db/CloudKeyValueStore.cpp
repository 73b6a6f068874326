/*
 * Mirrors the player profile into the database record Profiles/CloudCopyName(storeId) through
 * three maps: values_ (what this device reads), own_ (only what this device set) and server_ (the
 * record as last reported). SetObject updates values_ and own_ and posts at most one WriteCopy per
 * turn of the main queue, which sends own_ as the whole record. Server value events arrive through
 * OnValue, which folds in other devices' changes and reports them. The shared alive_ flag lets a
 * write that is still queued see that the store is gone.
 */
#include "db/CloudKeyValueStore.h"

#include <set>

#include "db/Sha256.h"
#include "engine/system/Log.h"

std::string CloudCopyName(const std::string& storeId) {
    // The fixed prefix is hashed together with the id, so the name is a SHA-256 hex string and
    // never the id itself.
    return Sha256Hex("velkurano profile copy\n" + storeId);
}

DatabaseCloudStore::DatabaseCloudStore(db::Database& database, MainQueue& queue,
                                       const std::string& storeId)
    : ref_(database.Reference("Profiles").Child(CloudCopyName(storeId))), queue_(queue) {
    // The callback captures this; the destructor removes the observers, and events of removed
    // observers that are still queued are dropped, so the callback does not run after destruction.
    ref_.ObserveValue([this](const db::DbSnapshot& snapshot) { OnValue(snapshot.value); });
}

DatabaseCloudStore::~DatabaseCloudStore() {
    *alive_ = false;
    ref_.RemoveAllObservers();
}

void DatabaseCloudStore::SetObject(const std::string& key, const db::DbValue& value) {
    // Profiles hold only single values, so a nested node is refused here as well as by the
    // server's layout rules.
    if (!db::IsValidKey(key) || value.IsNode()) {
        sys::Log("cloud store: key \"%s\" cannot be stored", key.c_str());
        return;
    }
    // A null value drops the key from own_; because the next write replaces the whole record, the
    // key then leaves the server's copy too.
    if (value.IsNull()) {
        values_.erase(key);
        own_.erase(key);
    } else {
        values_[key] = value;
        own_[key] = value;
    }
    // Batching example: three SetObject calls in one turn post a single write that carries all
    // three keys.
    if (!writeQueued_) {
        writeQueued_ = true;
        queue_.Post([this, alive = alive_] {
            if (*alive) {
                WriteCopy();
            }
        });
    }
}

// The whole copy in one write: what stood there and this device did not set
// goes, and one refusal is one log line.
void DatabaseCloudStore::WriteCopy() {
    writeQueued_ = false;
    if (own_.empty()) {
        return;  // a null would remove the copy
    }
    db::DbValue copy;
    for (const auto& [key, value] : own_) {
        copy.Put(key, value);
    }
    // A failed write is only logged and not retried; the next SetObject sends the whole copy
    // again.
    ref_.SetValue(std::move(copy), [](const db::MaybeError& error) {
        if (error) {
            sys::Log("cloud store: saving the profile copy failed: %s", error->message.c_str());
        }
    });
}

namespace {

// A missing key yields a null value, so OnValue treats absent and null as the same value.
db::DbValue Lookup(const std::map<std::string, db::DbValue>& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? db::DbValue() : it->second;
}

}  // namespace

db::DbValue DatabaseCloudStore::ObjectForKey(const std::string& key) const {
    return Lookup(values_, key);
}

bool DatabaseCloudStore::Synchronize() {
    return true;
}

void DatabaseCloudStore::SetChangeCallback(ChangeCallback callback) {
    callback_ = std::move(callback);
}

// A key changed from outside when the server's copy moved to a value this
// device does not hold; the server catching up with this device's own
// writes is not a change.
void DatabaseCloudStore::OnValue(const db::DbValue& value) {
    // Nested nodes are left out, the same as SetObject never stores them.
    std::map<std::string, db::DbValue> now;
    for (const auto& [key, child] : value.children()) {
        if (!child.IsNode()) {
            now[key] = child;
        }
    }
    // The union of keys also catches keys that were removed on the server.
    std::set<std::string> keys;
    for (const auto& [key, child] : now) {
        keys.insert(key);
    }
    for (const auto& [key, child] : server_) {
        keys.insert(key);
    }
    std::vector<std::string> changed;
    for (const std::string& key : keys) {
        db::DbValue was = Lookup(server_, key);
        db::DbValue is = Lookup(now, key);
        // Example: this device sets score 5 while the server holds 3; when the write lands, 3→5
        // equals values_, so nothing is reported. If another device then writes 7, 5→7 differs
        // from values_ 5, so score is reported and values_ becomes 7.
        if (was == is || is == Lookup(values_, key)) {
            continue;
        }
        changed.push_back(key);
        if (is.IsNull()) {
            values_.erase(key);
        } else {
            values_[key] = is;
        }
    }
    server_ = std::move(now);
    // The first event reports InitialSync and later ones report ServerChange; synced_ flips even
    // when nothing changed.
    int reason = synced_ ? ServerChange : InitialSync;
    synced_ = true;
    if (!changed.empty() && callback_) {
        callback_(reason, changed);
    }
}
