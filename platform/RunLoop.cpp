/*
 * Holds the main thread's repeating timers, display links and main queue in one object reached
 * through Main(). Timers are kept by value and found by id, so a callback may add or remove timers
 * while RunDueTimers runs. Display links are kept on the heap, so the pointer AddDisplayLink
 * returns stays usable until FireDisplayLinks drops the invalidated link.
 */
#include "platform/RunLoop.h"

#include <algorithm>

RunLoop& RunLoop::Main() {
    static RunLoop loop;
    return loop;
}

int RunLoop::AddRepeatingTimer(double interval, double now, std::function<void()> callback) {
    // Ids start at 1 and keep counting across Reset, so an id from before a Reset never names a
    // new timer.
    const int id = m_nextTimerId++;
    m_timers.push_back({id, interval, now + interval, std::move(callback)});
    return id;
}

void RunLoop::RemoveTimer(int id) {
    std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
}

void RunLoop::RunDueTimers(double now) {
    // By id: a callback may add or remove timers.
    std::vector<int> due;
    for (Timer& timer : m_timers) {
        if (timer.nextFire <= now) {
            due.push_back(timer.id);
            // A late timer jumps past now in one go. With interval 1, nextFire 3 and now 5.5,
            // nextFire steps through 4, 5 and 6, and the timer is listed only once.
            while (timer.nextFire <= now) {
                timer.nextFire += timer.interval;
            }
        }
    }
    for (int id : due) {
        auto found = std::find_if(m_timers.begin(), m_timers.end(),
                                  [id](const Timer& t) { return t.id == id; });
        if (found != m_timers.end()) {
            // The copy keeps the callback alive if it removes its own timer, which erases this
            // vector entry.
            std::function<void()> callback = found->callback;
            callback();
        }
    }
}

double RunLoop::TimeToNextTimer(double now) const {
    double next = -1.0;
    for (const Timer& timer : m_timers) {
        const double wait = std::max(0.0, timer.nextFire - now);
        if (next < 0.0 || wait < next) {
            next = wait;
        }
    }
    return next;
}

RunLoop::DisplayLink* RunLoop::AddDisplayLink(std::function<void()> target) {
    m_links.push_back(std::unique_ptr<DisplayLink>(new DisplayLink(std::move(target))));
    return m_links.back().get();
}

void RunLoop::FireDisplayLinks() {
    std::erase_if(m_links, [](const std::unique_ptr<DisplayLink>& l) { return !l->isValid(); });
    const size_t count = m_links.size();
    // Links that a target adds during this pass have to wait for the next call.
    for (size_t i = 0; i < count && i < m_links.size(); ++i) {
        if (m_links[i]->isValid()) {
            m_links[i]->m_target();
        }
    }
}

int RunLoop::DisplayLinkCount() const {
    return static_cast<int>(
        std::count_if(m_links.begin(), m_links.end(), [](const auto& l) { return l->isValid(); }));
}

void RunLoop::Reset() {
    m_timers.clear();
    m_links.clear();
    m_queue = std::make_unique<MainQueue>();
}
