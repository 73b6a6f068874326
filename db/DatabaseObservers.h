#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/Database.h"
#include "platform/MainQueue.h"

namespace db {

// One observer of one path and what it has delivered so far, shared by both
// backends so that they deliver exactly the same events.
struct Observer {
    std::string path;
    bool childAdded = false;
    // Shared, so queued events do not each copy it.
    std::shared_ptr<const SnapshotCallback> callback;
    // Cleared when the observer is removed; queued events check it on delivery.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    // Given the current value at path, the events due: a value observer gets
    // the first state and then each different one; a child-added observer gets
    // each key it has not seen, in key order, and forgets keys that went away.
    // `changed`, the path that changed, lets a child-added observer look at
    // that one child only when the change lies below a child.
    std::vector<DbSnapshot> Advance(const DbValue& now, std::string_view changed = {});

    // The deliveries of the events; each does nothing once the observer is gone.
    std::vector<std::function<void()>> Bind(std::vector<DbSnapshot> events) const;
    void Post(MainQueue& queue, std::vector<DbSnapshot> events) const;

private:
    bool primed_ = false;
    DbValue last_;
    std::set<std::string, KeyLess> known_;
};

}  // namespace db
