#pragma once
#include <cmath>

#include "engine/game/CGame.h"
#include "engine/world/PlayerProfile.h"
#include "tests/support/ScriptedDriver.h"

// Plays a round through the on-screen controls, as a player's fingers would:
// the scripted driver reads the road and decides pedals, steering and gear;
// this turns the decision into touches on the accelerator, the brake, the
// wheel (or the device tilt) and the gear lever, and taps the blinker of each
// turn ahead. Touches go to the control table between frames, as the GL view
// delivers them; the game's own frame does the rest.
struct ControlsDriver {
    enum class Finger { Down, Move, Up };
    // Where the touches go, in logical units; by default straight into the
    // control table.
    using TouchSink = void (*)(Finger phase, float x, float y, void* user);

    CGame& game;
    ScriptedDriver brain;
    // Steer by the device tilt instead of the wheel.
    bool useTilt = false;
    TouchSink sink = &ToControlTable;
    void* sinkUser = nullptr;

    ControlsDriver(CGame& g, ScriptedDriver::Plan plan) : game(g), brain(g.map, plan) {}

    static void ToControlTable(Finger phase, float x, float y, void*) {
        if (phase == Finger::Down) {
            g_SpriteButtons.TouchBegan(x, y);
        } else if (phase == Finger::Move) {
            g_SpriteButtons.TouchMoved(x, y);
        } else {
            g_SpriteButtons.TouchEnded(x, y);
        }
    }

    // The touches for the coming frame; call before each frame while the
    // round's driving controls are up.
    void Act() {
        CMap& map = game.map;
        if (leverHeld) {
            // The lever was moved in the last frame: let go of it.
            Touch(Finger::Up, leverX, leverY);
            leverHeld = false;
        }
        if (game.g_iGameMode != GameMode::Driving) {
            return;
        }
        bool accel = false, brake = false;
        float steer = 0.0f;
        const int gear = map.g_iGear;
        brain.Decide(accel, brake, steer);
        if (map.g_iGear != gear) {
            // The driver's hand goes to the lever instead: the world's gear
            // changes only through the control.
            const int wanted = map.g_iGear;
            map.g_iGear = gear;
            MoveLever(wanted);
            accel = false;
            brake = true;
        }
        Pedal(game.g_spAccelIdx, accel, accelHeld);
        Pedal(game.g_spBrakeIdx, brake, brakeHeld);
        Steer(steer);
        SignalTurnAhead();
    }

    // Lifts every finger still on the controls.
    void LetGo() {
        Pedal(game.g_spAccelIdx, false, accelHeld);
        Pedal(game.g_spBrakeIdx, false, brakeHeld);
        if (wheelHeld) {
            LetGoOfWheel();
        }
    }

    int turnsSignalled = 0;
    int leverMoves = 0;

private:
    bool accelHeld = false;
    bool brakeHeld = false;
    bool wheelHeld = false;
    bool leverHeld = false;
    float leverX = 0.0f, leverY = 0.0f;
    // Bearing of the finger on the wheel, degrees, growing clockwise.
    float fingerBearing = 180.0f;
    bool gripArcFound = false;
    float arcFrom = 0.0f, arcTo = 0.0f;
    int signalledKey = -1;
    static constexpr float kWheelRadius = 60.0f;

    void Touch(Finger phase, float x, float y) { sink(phase, x, y, sinkUser); }

    SpriteButton& Control(int index) { return g_SpriteButtons.buttons[index]; }

    // A point inside the control's own box that no other active control
    // reacts to, so one finger works one control.
    bool FreePoint(int index, float& x, float& y) {
        const SpriteButton& b = Control(index);
        for (float fy = 0.0f; fy <= 0.8f; fy += 0.2f) {
            for (float fx = 0.0f; fx <= 0.8f; fx += 0.2f) {
                for (float sx : {1.0f, -1.0f}) {
                    for (float sy : {1.0f, -1.0f}) {
                        x = b.fX + sx * fx * b.fHalfWidth;
                        y = b.fY + sy * fy * b.fHalfHeight;
                        if (!OthersReactAt(index, x, y)) {
                            return true;
                        }
                    }
                }
            }
        }
        x = b.fX;
        y = b.fY;
        return false;
    }
    bool OthersReactAt(int index, float x, float y) const {
        for (int i = 0; i < kSpriteButtonCount; ++i) {
            const SpriteButton& o = g_SpriteButtons.buttons[i];
            if (i == index || !o.bActive || o.iType == 0) {
                continue;
            }
            if (fabsf(x - o.fX) <= o.fHalfWidth + 64.0f &&
                fabsf(y - o.fY) <= o.fHalfHeight + 64.0f) {
                return true;
            }
        }
        return false;
    }

    void Pedal(int index, bool want, bool& held) {
        float x, y;
        FreePoint(index, x, y);
        if (want && !held) {
            Touch(Finger::Down, x, y);
            held = true;
        } else if (!want && held) {
            Touch(Finger::Up, x, y);
            held = false;
        }
    }

    void Tap(int index) {
        float x, y;
        FreePoint(index, x, y);
        Touch(Finger::Down, x, y);
        Touch(Finger::Up, x, y);
    }

    void MoveLever(int gear) {
        const SpriteButton& lever = Control(game.g_spGearIdx);
        // Offsets inside each band of the lever, top (park) to bottom (drive).
        static const float kOffsets[4] = {-52.0f, -20.0f, 24.0f, 52.0f};
        leverX = lever.fX;
        leverY = lever.fY + kOffsets[gear < 0 ? 0 : (gear > 3 ? 3 : gear)];
        Touch(Finger::Down, leverX, leverY);
        leverHeld = true;
        ++leverMoves;
    }

    void WheelPoint(float& x, float& y) const {
        const SpriteButton& w = g_SpriteButtons.buttons[game.g_spWheelIdx];
        const float r = fingerBearing * 0.01745329f;
        x = w.fX - kWheelRadius * sinf(r);
        y = w.fY + kWheelRadius * cosf(r);
    }

    // The widest arc round the hub where a finger touches nothing but the
    // wheel; the finger turns the wheel inside it and takes a new grip at its
    // end, as a hand does.
    void FindGripArc() {
        const float saved = fingerBearing;
        int bestStart = 0, bestLength = 0, start = -1;
        for (int i = 0; i < 2 * 72; ++i) {
            fingerBearing = static_cast<float>((i % 72) * 5);
            float x, y;
            WheelPoint(x, y);
            if (!OthersReactAt(game.g_spWheelIdx, x, y)) {
                start = start < 0 ? i : start;
                if (i - start + 1 > bestLength && i - start < 72) {
                    bestLength = i - start + 1;
                    bestStart = start;
                }
            } else {
                start = -1;
            }
        }
        arcFrom = static_cast<float>(bestStart * 5);
        arcTo = arcFrom + static_cast<float>((bestLength - 1) * 5);
        fingerBearing = saved;
        gripArcFound = true;
    }

    void Grip(float bearing) {
        fingerBearing = bearing;
        float x, y;
        WheelPoint(x, y);
        Touch(Finger::Down, x, y);
        wheelHeld = true;
    }
    void LetGoOfWheel() {
        float x, y;
        WheelPoint(x, y);
        Touch(Finger::Up, x, y);
        wheelHeld = false;
    }

    // Wheel-scale value whose steering input is closest to `steer`.
    static float WheelFor(float steer) {
        const float w = 10.0f * static_cast<float>(g_Profile.iWheelSensitivity);
        const float mag = sqrtf(fabsf(steer)) * (w + 620.0f) - w - 80.0f;
        if (mag <= 0.2f) {
            return 0.0f;
        }
        return steer > 0.0f ? fminf(mag, 540.0f) : -fminf(mag, 540.0f);
    }

    void Steer(float steer) {
        const float c = WheelFor(steer);
        if (useTilt) {
            // The tilt reads the wheel in steps of 10 beyond a dead band of 20:
            // hold the device in the middle of the step wanted.
            const int n = static_cast<int>(roundf((c + (c > 0.0f ? 20.0f : -20.0f)) / 10.0f));
            game.g_fAccelerometer = c == 0.0f || (n < 3 && n > -3)
                                        ? 0.0f
                                        : (static_cast<float>(n) + (n > 0 ? 0.5f : -0.5f)) / 50.0f;
            return;
        }
        if (!gripArcFound) {
            FindGripArc();
        }
        SpriteButton& wheel = g_SpriteButtons.buttons[game.g_spWheelIdx];
        if (wheelHeld && !wheel.bPressed) {
            // Another finger's lift nearby let go of the wheel: grip again.
            LetGoOfWheel();
        }
        if (!wheelHeld) {
            Grip(0.5f * (arcFrom + arcTo));
        }
        for (int i = 0; i < 60 && fabsf(c - wheel.fRotation) > 0.5f; ++i) {
            float step = c - wheel.fRotation;
            step = step > 30.0f ? 30.0f : (step < -30.0f ? -30.0f : step);
            if (fingerBearing + step > arcTo || fingerBearing + step < arcFrom) {
                // Out of room on this side: a new grip at the other end.
                LetGoOfWheel();
                Grip(step > 0.0f ? arcFrom : arcTo);
                continue;
            }
            fingerBearing += step;
            float x, y;
            WheelPoint(x, y);
            Touch(Finger::Move, x, y);
        }
    }

    // Approaching a junction where the route turns, the blinker of that way.
    void SignalTurnAhead() {
        const CMap& map = game.map;
        const int turn = map.g_iRelDirNext;
        const int key = map.g_iDstX * 1000 + map.g_iDstY;
        if (turn == Turn::Straight || key == signalledKey || map.g_bNowTurning) {
            return;
        }
        if (map.g_dx > 45.0f || map.g_dy > 45.0f || map.g_dx + map.g_dy < 25.0f) {
            return;
        }
        signalledKey = key;
        const int side = turn == Turn::Right  ? 1
                         : turn == Turn::Left ? -1
                                              : (g_Profile.bRightDriver ? 1 : -1);
        if (map.g_iBlinker == side) {
            return;
        }
        if (map.g_iBlinker != 0) {
            Tap(side > 0 ? game.g_spBlinkerRightIdx : game.g_spBlinkerLeftIdx);
        }
        Tap(side > 0 ? game.g_spBlinkerRightIdx : game.g_spBlinkerLeftIdx);
        ++turnsSignalled;
    }
};
