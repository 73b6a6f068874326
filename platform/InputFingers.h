#pragma once
#include <functional>

#include "platform/KeyBindings.h"

struct CGame;

// Where the virtual fingers go: the control table's touch operations for one
// control, by its index, in logical units.
struct FingerSink {
    std::function<void(int control, float x, float y)> began;
    std::function<void(int control, float x, float y)> moved;
    std::function<void(int control, float x, float y)> ended;
};

// The sink of the game: each finger reaches its control in g_SpriteButtons
// and no other.
FingerSink ControlTableSink();

// Keys and controller buttons as extra fingers on the on-screen controls, so
// a pedal can be held while steering. A press puts a finger on the control's
// centre that reaches that control alone (a brake key never lets go of the
// accelerator, however close the pedals lie), and the release lifts it; a tap is held for at least
// one frame, so the game sees the click. The steering keys turn a finger around the wheel; the
// stick turns the wheel to its angle. Controls that are not active are not touched.
class InputFingers {
public:
    InputFingers(const CGame* game, FingerSink sink) : m_game(game), m_sink(std::move(sink)) {}

    void Press(InputAction action);
    void Release(InputAction action);
    // Left stick: -1 full left .. 1 full right.
    void SetStickSteer(float value) { m_stick = value; }
    void SetTriggers(float accelerate, float brake);

    // Before each frame: moves the steering finger by dt seconds' worth, and
    // presses again a pedal whose key or trigger was held while the pedal was
    // away (the pause screen hides it).
    void BeforeFrame(float dt);
    // After each frame: lifts the fingers of taps that were released.
    void AfterFrame();

    // Lifts every finger (focus lost, screen change).
    void ReleaseAll();

private:
    struct Finger {
        bool down = false;
        bool keyHeld = false;  // the key is still down
        bool sawFrame = false;
        bool controlActive = false;  // its control was active before the last frame
        int control = -1;
        float x = 0.0f;
        float y = 0.0f;
    };
    static constexpr int kSlots = 16;

    int ControlFor(InputAction action) const;
    void Put(Finger& f, int control, float x, float y);
    void Lift(Finger& f);
    void SteerFinger(float degrees);
    void PressPedal(InputAction action, bool down);
    void PressReturningPedals();

    const CGame* m_game;
    FingerSink m_sink;
    Finger m_fingers[kSlots];
    // The wheel finger: its bearing clockwise from straight up, degrees.
    Finger m_wheel;
    float m_wheelBearing = 0.0f;
    int m_steerKeys = 0;  // +1 right held, -1 left held, 0 none or both
    bool m_bSteerLeft = false;
    bool m_bSteerRight = false;
    float m_stick = 0.0f;
    bool m_bTriggerAccel = false;
    bool m_bTriggerBrake = false;
};
