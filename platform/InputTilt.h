#pragma once
#include "platform/MotionManager.h"

// The device tilt on a desktop: two keys lean the "device" left or right
// while held (easing there and back), or a controller stick sets the lean
// directly. Positive pitch leans right.
class InputTilt final : public TiltSource {
public:
    static constexpr double kKeyPitch = 0.5;
    // Radians per second the keys lean by.
    static constexpr double kKeyRate = 2.5;
    static constexpr double kStickPitch = 0.8;

    bool IsAvailable() const override { return true; }
    double Pitch(double now) override;

    void SetKeys(bool left, bool right);
    // -1 .. 1; inside the dead zone the keys decide.
    void SetStick(double value) { m_stick = value; }

private:
    double m_pitch = 0.0;
    double m_last = -1.0;
    int m_keys = 0;
    double m_stick = 0.0;
};
