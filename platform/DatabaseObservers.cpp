/*
 * Turns each new value at an observer's path into snapshot events, then wraps them as queued
 * callbacks. Advance compares the value with state kept from the previous call: last_ and primed_
 * for a value observer, known_ for a child observer. Bind and Post package the events so that each
 * delivery checks the shared alive flag when it runs.
 */
#include "platform/DatabaseObservers.h"

namespace db {

// "a/b/c" gives "c", a path with no slash is returned whole, and "a/" gives an empty key.
std::string LastKey(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::vector<DbSnapshot> Observer::Advance(const DbValue& now) {
    std::vector<DbSnapshot> events;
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
        // known_ holds only the previous call's keys, so a child that was removed and comes back
        // fires again.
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
                callback(event);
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
