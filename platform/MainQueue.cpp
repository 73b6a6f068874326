/*
 * Collects callbacks from any thread under one mutex; Drain swaps the whole queue out and runs the
 * batch unlocked, so callbacks may Post again without deadlock.
 */
#include "platform/MainQueue.h"

void MainQueue::Post(std::function<void()> callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(callback));
}

size_t MainQueue::Drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    for (std::function<void()>& callback : batch) {
        callback();
    }
    return batch.size();
}

bool MainQueue::Empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty();
}
