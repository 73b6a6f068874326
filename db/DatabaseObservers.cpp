/*
 * Works out which events an observer is due after a change, and wraps them for delivery. Advance
 * keeps the observer's own state: whether it is primed, the last value seen and the child keys
 * already announced. It turns the current value at its path into snapshots. Bind and Post turn
 * each snapshot into a closure that calls the shared callback only while the shared alive flag is
 * still set.
 */
#include "db/DatabaseObservers.h"

#include "db/DatabasePath.h"

namespace db {

std::vector<DbSnapshot> Observer::Advance(const DbValue& now, std::string_view changed) {
    std::vector<DbSnapshot> events;
    // Once primed, a change below one child is checked against that child only. With path
    // "Gaming/r" and changed "Gaming/r/ToCreator/5", only key "ToCreator" is announced or
    // forgotten. The first call always takes the full scan below.
    if (childAdded && primed_ && changed.size() > path.size() && PathsOverlap(path, changed)) {
        std::string_view below = RelativePath(changed, path);
        std::string key(below.substr(0, below.find('/')));
        auto it = now.children().find(key);
        if (it == now.children().end()) {
            known_.erase(key);
        } else if (known_.insert(key).second) {
            events.push_back({key, it->second});
        }
        return events;
    }
    if (!childAdded) {
        if (!primed_ || now != last_) {
            events.push_back({LastKey(path), now});
            last_ = now;
        }
        primed_ = true;
        return events;
    }
    std::set<std::string, KeyLess> present;
    for (const auto& [key, child] : now.children()) {
        present.insert(key);
        if (!known_.count(key)) {
            events.push_back({key, child});
        }
    }
    known_ = std::move(present);
    primed_ = true;
    return events;
}

std::vector<std::function<void()>> Observer::Bind(std::vector<DbSnapshot> events) const {
    std::vector<std::function<void()>> deliveries;
    deliveries.reserve(events.size());
    for (DbSnapshot& event : events) {
        deliveries.push_back([alive = alive, callback = callback, event = std::move(event)] {
            if (alive->load()) {
                (*callback)(event);
            }
        });
    }
    return deliveries;
}

void Observer::Post(MainQueue& queue, std::vector<DbSnapshot> events) const {
    for (std::function<void()>& delivery : Bind(std::move(events))) {
        queue.Post(std::move(delivery));
    }
}

}  // namespace db
