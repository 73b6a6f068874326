/*
 * Delivers the tilt source's pitch to a handler on a repeating run-loop timer; each start stops
 * the previous timer first, so at most one is ever live.
 */
#include "platform/MotionManager.h"

#include "engine/system/Clock.h"
#include "platform/RunLoop.h"

MotionManager::MotionManager(TiltSource* source, RunLoop* loop) : m_source(source), m_loop(loop) {}

MotionManager::~MotionManager() {
    stopDeviceMotionUpdates();
}

bool MotionManager::isDeviceMotionAvailable() const {
    return m_source != nullptr && m_source->IsAvailable();
}

void MotionManager::startDeviceMotionUpdates(std::function<void(double pitch)> handler) {
    stopDeviceMotionUpdates();
    if (!isDeviceMotionAvailable() || !handler) {
        return;
    }
    TiltSource* source = m_source;
    // The interval is read here, so setting it later only affects the next start.
    m_timer = m_loop->AddRepeatingTimer(m_interval, sys::MonotonicTime(), [source, handler] {
        handler(source->Pitch(sys::MonotonicTime()));
    });
}

void MotionManager::stopDeviceMotionUpdates() {
    if (m_timer != 0) {
        m_loop->RemoveTimer(m_timer);
        m_timer = 0;
    }
}
