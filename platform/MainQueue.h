#pragma once
#include <deque>
#include <functional>
#include <mutex>

// The main thread's queue of posted callbacks. Any thread may post; the main
// loop drains it on the main thread, so callbacks never run inside the call
// that caused them and never overlap game code.
class MainQueue {
public:
    // Thread-safe; the callback runs at a later Drain, in posting order.
    void Post(std::function<void()> callback);
    // Runs what was posted before this call; callbacks they post wait for the
    // next drain, so a callback that re-posts itself cannot starve the frame.
    // Returns how many ran.
    size_t Drain();
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};
