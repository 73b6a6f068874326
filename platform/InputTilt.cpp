/*
 * Turns key and stick state into pitch: a stick past the dead zone sets it directly, otherwise
 * pitch eases toward the keys' target.
 */
#include "platform/InputTilt.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kStickDeadZone = 0.15;
}

void InputTilt::SetKeys(bool left, bool right) {
    m_keys = (right ? 1 : 0) - (left ? 1 : 0);
}

double InputTilt::Pitch(double now) {
    // The first call steps zero, and a stall longer than 0.25 s counts as 0.25 s.
    const double dt = m_last < 0.0 ? 0.0 : std::clamp(now - m_last, 0.0, 0.25);
    m_last = now;
    if (std::fabs(m_stick) > kStickDeadZone) {
        m_pitch = m_stick * kStickPitch;
        return m_pitch;
    }
    const double target = m_keys * kKeyPitch;
    const double step = kKeyRate * dt;
    m_pitch =
        m_pitch < target ? std::min(target, m_pitch + step) : std::max(target, m_pitch - step);
    return m_pitch;
}
