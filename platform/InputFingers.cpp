/*
 * Turns key, button, trigger and stick input into virtual touches on the game's on-screen
 * controls. ControlFor maps each action to an active control index, and each action also has one
 * of the finger slots. Put and Lift send the began and ended touches through the sink, and a
 * separate wheel finger moves around the steering wheel. The caller brackets each game frame with
 * BeforeFrame and AfterFrame, which steer, re-press returning pedals and lift released taps.
 */
#include "platform/InputFingers.h"

#include <algorithm>
#include <cmath>

#include "engine/game/CGame.h"

namespace {

// Degrees a held steering key turns the wheel per second.
constexpr float kSteerRate = 360.0f;
// The game follows a finger at most 40 degrees per move; stay below.
constexpr float kMaxStepDegrees = 30.0f;
// Distance of the steering finger from the wheel's centre.
constexpr float kWheelRadius = 100.0f;
constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerThreshold = 0.3f;
// Finger offsets from the lever's centre for P, R, N, D.
constexpr float kLeverOffsets[4] = {-60.0f, -20.0f, 25.0f, 60.0f};

// Folds the action's enum value into the slot count of m_fingers.
int SlotOf(InputAction action) {
    return static_cast<int>(action) % 16;
}

}  // namespace

FingerSink ControlTableSink() {
    return FingerSink{
        [](int control, float x, float y) { g_SpriteButtons.TouchBeganOn(control, x, y); },
        [](int control, float x, float y) { g_SpriteButtons.TouchMovedOn(control, x, y); },
        [](int control, float x, float y) { g_SpriteButtons.TouchEndedOn(control, x, y); },
    };
}

int InputFingers::ControlFor(InputAction action) const {
    const CGame& g = *m_game;
    // An index counts only when it lies inside the control table and its control is active, so
    // every non-negative result can index g_SpriteButtons.buttons.
    auto active = [](int index) {
        return index >= 0 && index < kSpriteButtonCount && g_SpriteButtons.buttons[index].bActive;
    };
    int index = -1;
    switch (action) {
        case InputAction::Accelerate:
            index = g.g_spAccelIdx;
            break;
        case InputAction::Brake:
            index = g.g_spBrakeIdx;
            break;
        case InputAction::SteerLeft:
        case InputAction::SteerRight:
        case InputAction::Horn:
            index = g.g_spWheelIdx;
            break;
        case InputAction::LeverUp:
        case InputAction::LeverDown:
            index = g.g_spGearIdx;
            break;
        case InputAction::Camera:
            index = g.g_spCameraIdx;
            break;
        case InputAction::BlinkerLeft:
            index = g.g_spBlinkerLeftIdx;
            break;
        case InputAction::BlinkerRight:
            index = g.g_spBlinkerRightIdx;
            break;
        case InputAction::Hazard:
            index = g.g_spEmergencyIdx;
            break;
        case InputAction::Pause:
            // The same key resumes a paused round, as Race does.
            index = g.g_iGameMode == GameMode::Paused ? g.g_spRaceIdx : g.g_spMenuIdx;
            break;
        case InputAction::Back:
            // The nearest way back the screen offers; the main menu has none.
            // A notice's Confirm closes it as a question's Cancel does.
            if (g.g_iGameMode == GameMode::MainMenu) {
                return -1;
            }
            // The first active candidate in this order wins, so a dialog's buttons come before the
            // menu's.
            for (int candidate : {g.g_spDialogCancelIdx, g.g_spDialogConfirmIdx,
                                  g.g_spBackToMenuIdx, g.g_spMenuMainIdx, g.g_spMenuIdx}) {
                if (active(candidate)) {
                    return candidate;
                }
            }
            return -1;
        default:
            return -1;
    }
    return active(index) ? index : -1;
}

void InputFingers::Put(Finger& f, int control, float x, float y) {
    // Pressing a slot that is already down ends the old touch first, so its control sees a full
    // release before the new began.
    if (f.down) {
        Lift(f);
    }
    f.down = true;
    f.keyHeld = true;
    // A new press must last through one frame before a release may lift it.
    f.sawFrame = false;
    f.controlActive = true;
    f.control = control;
    f.x = x;
    f.y = y;
    m_sink.began(control, x, y);
}

void InputFingers::Lift(Finger& f) {
    if (f.down) {
        f.down = false;
        m_sink.ended(f.control, f.x, f.y);
    }
    f.keyHeld = false;
}

void InputFingers::Press(InputAction action) {
    switch (action) {
        case InputAction::SteerLeft:
            m_bSteerLeft = true;
            break;
        case InputAction::SteerRight:
            m_bSteerRight = true;
            break;
        case InputAction::TiltLeft:
        case InputAction::TiltRight:
        case InputAction::None:
            return;
        default: {
            const int index = ControlFor(action);
            if (index < 0) {
                return;
            }
            const SpriteButton& b = g_SpriteButtons.buttons[index];
            float x = b.fX;
            float y = b.fY;
            if (action == InputAction::LeverUp || action == InputAction::LeverDown) {
                // The finger goes to the gear one step from the current one, clamped to the four
                // positions, and stays inside the lever. For example, at gear 3 LeverUp targets
                // gear 2 with offset 25, which a half height of 20 limits to 19.
                const int gear = std::clamp(
                    m_game->map.g_iGear + (action == InputAction::LeverUp ? -1 : 1), 0, 3);
                const float reach = std::max(0.0f, b.fHalfHeight - 1.0f);
                y += std::clamp(kLeverOffsets[gear], -reach, reach);
            }
            Put(m_fingers[SlotOf(action)], index, x, y);
            return;
        }
    }
    // Holding both steering keys cancels out to 0.
    m_steerKeys = (m_bSteerRight ? 1 : 0) - (m_bSteerLeft ? 1 : 0);
}

void InputFingers::Release(InputAction action) {
    switch (action) {
        case InputAction::SteerLeft:
            m_bSteerLeft = false;
            break;
        case InputAction::SteerRight:
            m_bSteerRight = false;
            break;
        case InputAction::None:
        case InputAction::TiltLeft:
        case InputAction::TiltRight:
            return;
        default: {
            Finger& f = m_fingers[SlotOf(action)];
            f.keyHeld = false;
            // A tap lasts until the game has run a frame with it.
            if (f.sawFrame) {
                Lift(f);
            }
            return;
        }
    }
    m_steerKeys = (m_bSteerRight ? 1 : 0) - (m_bSteerLeft ? 1 : 0);
}

void InputFingers::PressPedal(InputAction action, bool down) {
    Finger& f = m_fingers[SlotOf(action)];
    // Only a change of state presses or releases, so a trigger held across calls does not begin
    // the touch again.
    if (down && !f.down) {
        Press(action);
    } else if (!down && f.down) {
        Release(action);
    }
}

void InputFingers::SetTriggers(float accelerate, float brake) {
    const bool accel = accelerate > kTriggerThreshold;
    const bool brakeOn = brake > kTriggerThreshold;
    if (accel != m_bTriggerAccel) {
        m_bTriggerAccel = accel;
        PressPedal(InputAction::Accelerate, accel);
    }
    if (brakeOn != m_bTriggerBrake) {
        m_bTriggerBrake = brakeOn;
        PressPedal(InputAction::Brake, brakeOn);
    }
}

void InputFingers::SteerFinger(float degrees) {
    const int wheel = ControlFor(InputAction::SteerRight);
    if (wheel < 0) {
        Lift(m_wheel);
        return;
    }
    const SpriteButton& b = g_SpriteButtons.buttons[wheel];
    auto place = [&](float bearing, float* x, float* y) {
        // Bearing 0 is straight up, at y minus the radius; bearing 90 is to the right, at x plus
        // the radius.
        const float r = bearing * 3.14159265f / 180.0f;
        *x = b.fX + kWheelRadius * sinf(r);
        *y = b.fY - kWheelRadius * cosf(r);
    };
    float x = 0.0f;
    float y = 0.0f;
    // A new grip, or a wheel whose index changed, starts from the top of the wheel before the
    // first move.
    if (!m_wheel.down || m_wheel.control != wheel) {
        m_wheelBearing = 0.0f;
        place(m_wheelBearing, &x, &y);
        Put(m_wheel, wheel, x, y);
    }
    // Adding 360 keeps fmodf's argument positive for steps down to -360: bearing 10 turned by -30
    // gives 340.
    m_wheelBearing = fmodf(m_wheelBearing + degrees + 360.0f, 360.0f);
    place(m_wheelBearing, &x, &y);
    m_wheel.x = x;
    m_wheel.y = y;
    m_sink.moved(wheel, x, y);
}

void InputFingers::PressReturningPedals() {
    for (Finger& f : m_fingers) {
        if (!f.down || !f.keyHeld) {
            continue;
        }
        const SpriteButton& b = g_SpriteButtons.buttons[f.control];
        // Only a pedal: another control pressed again would click or shift
        // once more on its release.
        if (b.bActive && !f.controlActive && b.iType == ButtonType::Hold) {
            Put(f, f.control, f.x, f.y);
        }
        f.controlActive = b.bActive;
    }
}

void InputFingers::BeforeFrame(float dt) {
    PressReturningPedals();
    if (m_steerKeys != 0) {
        // Keys win over the stick. At 60 frames a second a step is 360 / 60 = 6 degrees, and a
        // long frame is capped at 30.
        SteerFinger(std::min(kSteerRate * dt, kMaxStepDegrees) * static_cast<float>(m_steerKeys));
        return;
    }
    const int wheel = ControlFor(InputAction::SteerRight);
    if (fabsf(m_stick) > kStickDeadZone && wheel >= 0) {
        // Turn towards the stick's angle of the full ±540.
        const float target = m_stick * 540.0f;
        // Example: a stick at 0.5 targets 270, and with the wheel at 100 the diff of 170 is cut to
        // a 30-degree step. Within one degree the finger stops moving, unless it still has to be
        // put down.
        const float diff = target - g_SpriteButtons.buttons[wheel].fRotation;
        if (fabsf(diff) > 1.0f || !m_wheel.down) {
            SteerFinger(std::clamp(diff, -kMaxStepDegrees, kMaxStepDegrees));
        }
        return;
    }
    // Let go: the game re-centres the wheel.
    Lift(m_wheel);
}

void InputFingers::AfterFrame() {
    for (Finger& f : m_fingers) {
        if (!f.down) {
            continue;
        }
        // Marking the frame lets a later Release lift the finger at once; a tap released before
        // this frame is lifted here.
        f.sawFrame = true;
        if (!f.keyHeld) {
            Lift(f);
        }
    }
}

void InputFingers::ReleaseAll() {
    for (Finger& f : m_fingers) {
        Lift(f);
    }
    // The wheel finger is not among m_fingers, so it is lifted on its own.
    Lift(m_wheel);
    m_bSteerLeft = m_bSteerRight = false;
    m_steerKeys = 0;
    m_stick = 0.0f;
    m_bTriggerAccel = m_bTriggerBrake = false;
}
