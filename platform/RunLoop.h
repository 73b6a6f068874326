#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/MainQueue.h"

// The main thread's run loop: repeating timers on the monotonic clock, the
// main queue of posted callbacks, and the display links that the main loop
// fires once per screen refresh. Everything here runs on the main thread;
// only the queue takes posts from other threads.
class RunLoop {
public:
    // A per-refresh callback. Invalidating it takes it off the loop; the
    // loop keeps it until then.
    class DisplayLink {
    public:
        void invalidate() { m_bValid = false; }
        bool isValid() const { return m_bValid; }

    private:
        friend class RunLoop;
        explicit DisplayLink(std::function<void()> target) : m_target(std::move(target)) {}
        std::function<void()> m_target;
        bool m_bValid = true;
    };

    static RunLoop& Main();

    MainQueue& Queue() { return *m_queue; }

    // A timer that first fires one interval after `now` and then every
    // interval; one that falls behind fires once and skips what it missed.
    // Returns its id.
    int AddRepeatingTimer(double interval, double now, std::function<void()> callback);
    void RemoveTimer(int id);
    // Fires every timer that is due at `now` (monotonic seconds).
    void RunDueTimers(double now);
    // Seconds from `now` to the next timer, or a negative value without timers.
    double TimeToNextTimer(double now) const;

    DisplayLink* AddDisplayLink(std::function<void()> target);
    // Calls every valid display link once; drops the invalidated ones.
    void FireDisplayLinks();
    int DisplayLinkCount() const;

    // Drops every timer, link and queued callback, unrun (tests, shutdown).
    void Reset();

private:
    struct Timer {
        int id;
        double interval;
        double nextFire;
        std::function<void()> callback;
    };
    std::unique_ptr<MainQueue> m_queue = std::make_unique<MainQueue>();
    std::vector<Timer> m_timers;
    int m_nextTimerId = 1;
    std::vector<std::unique_ptr<DisplayLink>> m_links;
};
