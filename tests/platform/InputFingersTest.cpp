/*
 * Checks that InputFingers turns keys, triggers and the stick into touch events on the on-screen
 * controls, and that InputTilt turns keys and stick into a lean. FingerSetup swaps the global
 * g_SpriteButtons for eleven controls at fixed centres and restores the saved table when it is
 * destroyed. Each event is recorded as "what x y" with its control, then passed to
 * ControlTableSink so the table's bPressed, bClicked and touchCount change as a real touch would
 * change them. Tests call Press/Release, SetTriggers or SetStickSteer between BeforeFrame and
 * AfterFrame, because some endings and moves happen only at those frame calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game/CGame.h"
#include "platform/InputFingers.h"
#include "platform/InputTilt.h"

namespace {

// A game with a few controls at known places, and the finger events the keys
// produce; each event then goes on to the game's sink, the control table.
struct FingerSetup {
    // Copied before the constructor changes the global table, so one test's controls and touches
    // cannot reach the next.
    SpriteButtonList savedButtons = g_SpriteButtons;
    std::unique_ptr<CGame> game = std::make_unique<CGame>();
    std::vector<std::string> events;
    // The control of each event, in order.
    std::vector<int> controls;
    // Members are built in declaration order, so `game` and `table` exist before `fingers` is
    // built with them.
    FingerSink table = ControlTableSink();
    // Each lambda records the event before forwarding it, so `events` lists sink calls in the
    // order the table received them.
    InputFingers fingers{game.get(), FingerSink{
                                         [this](int c, float x, float y) {
                                             Add("began", c, x, y);
                                             table.began(c, x, y);
                                         },
                                         [this](int c, float x, float y) {
                                             Add("moved", c, x, y);
                                             table.moved(c, x, y);
                                         },
                                         [this](int c, float x, float y) {
                                             Add("ended", c, x, y);
                                             table.ended(c, x, y);
                                         },
                                     }};

    FingerSetup() {
        CGame& g = *game;
        // Every listed index starts at -1 and is set again only if Control places it, so the
        // controls left at -1 count as missing. g_spDialogConfirmIdx and g_spRaceIdx are not
        // listed and are always set by Control below.
        for (int* index :
             {&g.g_spWheelIdx, &g.g_spAccelIdx, &g.g_spBrakeIdx, &g.g_spGearIdx, &g.g_spCameraIdx,
              &g.g_spMenuIdx, &g.g_spBlinkerLeftIdx, &g.g_spBlinkerRightIdx, &g.g_spEmergencyIdx,
              &g.g_spDialogCancelIdx, &g.g_spBackToMenuIdx, &g.g_spMenuMainIdx}) {
            *index = -1;
        }
        // Arguments are index, the game field that receives it, centre x and y, then half width
        // and half height. For example, the gear box at 230,300 with half height 70 spans y 230 to
        // 370.
        Control(0, &g.g_spWheelIdx, 650, 300, 120, 120);
        Control(1, &g.g_spAccelIdx, 144, 386, 40, 60);
        Control(2, &g.g_spBrakeIdx, 60, 386, 40, 60);
        Control(3, &g.g_spGearIdx, 230, 300, 30, 70);
        Control(4, &g.g_spCameraIdx, 400, 40, 30, 30);
        Control(5, &g.g_spMenuIdx, 760, 40, 30, 30);
        Control(6, &g.g_spBackToMenuIdx, 100, 420, 60, 30);
        Control(7, &g.g_spDialogCancelIdx, 500, 300, 60, 30);
        Control(8, &g.g_spMenuMainIdx, 60, 30, 50, 25);
        Control(9, &g.g_spDialogConfirmIdx, 400, 300, 60, 30);
        Control(10, &g.g_spRaceIdx, 768, 445, 60, 48);
        // Confirm and Race start inactive. Only the pause test turns them on, so in other tests
        // Back and Pause cannot reach them.
        g_SpriteButtons.buttons[g.g_spDialogConfirmIdx].bActive = false;
        g_SpriteButtons.buttons[g.g_spRaceIdx].bActive = false;
        // Starts the finger count at zero, since tests compare touchCount after pressing and
        // releasing.
        g_SpriteButtons.touchCount = 0;
        // The lever test's notes call gear 3 D and gear 1 R. This starting gear is what LeverUp
        // moves from.
        g.map.g_iGear = 3;
        // The game mode decides which control Back and Pause reach. The Back test switches to
        // MainMenu to see Back touch nothing.
        g.g_iGameMode = GameMode::Cargo;
    }
    ~FingerSetup() { g_SpriteButtons = savedButtons; }

    // Resets the button to defaults before setting it, so leftover rotation or pressed state from
    // the saved table cannot leak in.
    void Control(int index, int32_t* field, float x, float y, float hw, float hh) {
        *field = index;
        SpriteButton& b = g_SpriteButtons.buttons[index];
        b = SpriteButton{};
        b.iType = 2;
        b.bActive = true;
        b.bShown = true;
        b.fX = x;
        b.fY = y;
        b.fHalfWidth = hw;
        b.fHalfHeight = hh;
    }
    // Rounds with lroundf so positions like 660.4 compare as whole pixels, e.g. "moved 660 201".
    void Add(const char* what, int control, float x, float y) {
        controls.push_back(control);
        events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(lroundf(x))) +
                         " " + std::to_string(static_cast<int>(lroundf(y))));
    }
};

using Events = std::vector<std::string>;

}  // namespace

// The pedals stay held across frames, so each release ends its finger at once, in call order.
TEST(InputFingers, APedalIsHeldWhileItsKeyIs) {
    FingerSetup s;
    s.fingers.Press(InputAction::Accelerate);
    s.fingers.AfterFrame();
    s.fingers.Press(InputAction::Brake);
    s.fingers.AfterFrame();
    EXPECT_EQ((Events{"began 144 386", "began 60 386"}), s.events);
    s.fingers.Release(InputAction::Accelerate);
    s.fingers.Release(InputAction::Brake);
    EXPECT_EQ((Events{"began 144 386", "began 60 386", "ended 144 386", "ended 60 386"}), s.events);
}

// A release before AfterFrame is held back: the camera finger ends only at AfterFrame, so the game
// sees it pressed for a frame.
TEST(InputFingers, ATapLastsAtLeastOneFrame) {
    FingerSetup s;
    s.fingers.Press(InputAction::Camera);
    s.fingers.Release(InputAction::Camera);
    EXPECT_EQ(Events{"began 400 40"}, s.events);
    s.fingers.AfterFrame();
    EXPECT_EQ((Events{"began 400 40", "ended 400 40"}), s.events);
}

// An inactive accelerator gets no touch, and releasing a key whose press touched nothing emits no
// "ended" either.
TEST(InputFingers, InactiveOrMissingControlsAreNotTouched) {
    FingerSetup s;
    g_SpriteButtons.buttons[s.game->g_spAccelIdx].bActive = false;
    s.fingers.Press(InputAction::Accelerate);
    s.fingers.Press(InputAction::Hazard);  // no such control
    s.fingers.AfterFrame();
    s.fingers.Release(InputAction::Accelerate);
    EXPECT_TRUE(s.events.empty());
}

// Back touches the first active control among dialog cancel (500,300), back to menu (100,420),
// main menu (60,30) and menu (760,40). Each deactivation moves it to the next one. In MainMenu
// mode it adds no event, so the list ends at eight.
TEST(InputFingers, BackTakesTheNearestWayBack) {
    FingerSetup s;
    s.fingers.Press(InputAction::Back);
    s.fingers.Release(InputAction::Back);
    s.fingers.AfterFrame();
    g_SpriteButtons.buttons[s.game->g_spDialogCancelIdx].bActive = false;
    s.fingers.Press(InputAction::Back);
    s.fingers.Release(InputAction::Back);
    s.fingers.AfterFrame();
    g_SpriteButtons.buttons[s.game->g_spBackToMenuIdx].bActive = false;
    s.fingers.Press(InputAction::Back);
    s.fingers.Release(InputAction::Back);
    s.fingers.AfterFrame();
    g_SpriteButtons.buttons[s.game->g_spMenuMainIdx].bActive = false;
    s.fingers.Press(InputAction::Back);
    s.fingers.Release(InputAction::Back);
    s.fingers.AfterFrame();
    s.game->g_iGameMode = GameMode::MainMenu;
    s.fingers.Press(InputAction::Back);
    EXPECT_EQ((Events{"began 500 300", "ended 500 300", "began 100 420", "ended 100 420",
                      "began 60 30", "ended 60 30", "began 760 40", "ended 760 40"}),
              s.events);
}

// From D, LeverUp touches 230,325. From R it touches 230,240, inside the box's top at y 230.
// LeverDown from D touches 230,360.
TEST(InputFingers, TheLeverMovesOnePositionAndStaysInItsBox) {
    FingerSetup s;
    s.fingers.Press(InputAction::LeverUp);  // D -> N
    s.fingers.Release(InputAction::LeverUp);
    s.fingers.AfterFrame();
    s.game->map.g_iGear = 1;
    s.fingers.Press(InputAction::LeverUp);  // R -> P, at the box's top edge
    s.fingers.Release(InputAction::LeverUp);
    s.fingers.AfterFrame();
    s.game->map.g_iGear = 3;
    s.fingers.Press(InputAction::LeverDown);  // stays D
    EXPECT_EQ((Events{"began 230 325", "ended 230 325", "began 230 240", "ended 230 240",
                      "began 230 360"}),
              s.events);
}

// Steering puts a finger 100 above the wheel centre at 650,200 and moves it clockwise on each 1/60
// s BeforeFrame: 660,201, then 671,202. After the release, the next BeforeFrame ends it where it
// stopped. SteerLeft mirrors the path, giving 640,201.
TEST(InputFingers, SteeringKeysTurnAFingerAroundTheWheel) {
    FingerSetup s;
    s.fingers.Press(InputAction::SteerRight);
    s.fingers.BeforeFrame(1.0f / 60.0f);
    s.fingers.BeforeFrame(1.0f / 60.0f);
    ASSERT_EQ(3u, s.events.size());
    EXPECT_EQ("began 650 200", s.events[0]);
    // Clockwise on screen: from the top towards the right.
    EXPECT_EQ("moved 660 201", s.events[1]);
    EXPECT_EQ("moved 671 202", s.events[2]);
    s.fingers.Release(InputAction::SteerRight);
    s.fingers.BeforeFrame(1.0f / 60.0f);
    EXPECT_EQ("ended 671 202", s.events.back());
    s.events.clear();
    s.fingers.Press(InputAction::SteerLeft);
    s.fingers.BeforeFrame(1.0f / 60.0f);
    EXPECT_EQ((Events{"began 650 200", "moved 640 201"}), s.events);
}

// At radius 100, a 30 degree step from the top lands at 650+100·sin30 = 700 and 300−100·cos30 ≈
// 213. With fRotation set to 270, the next frame emits nothing. A stick value of 0.05 ends the
// finger where it rests.
TEST(InputFingers, TheStickTurnsTheWheelTowardsItsAngle) {
    FingerSetup s;
    SpriteButton& wheel = g_SpriteButtons.buttons[s.game->g_spWheelIdx];
    wheel.fRotation = 0.0f;
    s.fingers.SetStickSteer(0.5f);
    s.fingers.BeforeFrame(1.0f / 60.0f);
    ASSERT_EQ(2u, s.events.size());
    EXPECT_EQ("moved 700 213", s.events[1]);  // 30 degrees, the largest step
    wheel.fRotation = 270.0f;                 // reached: the finger rests
    s.fingers.BeforeFrame(1.0f / 60.0f);
    EXPECT_EQ(2u, s.events.size());
    s.fingers.SetStickSteer(0.05f);
    s.fingers.BeforeFrame(1.0f / 60.0f);
    EXPECT_EQ("ended 700 213", s.events.back());
}

TEST(InputFingers, TriggersPressThePedals) {
    FingerSetup s;
    s.fingers.SetTriggers(0.9f, 0.0f);
    s.fingers.AfterFrame();
    s.fingers.SetTriggers(0.1f, 0.6f);
    s.fingers.AfterFrame();
    EXPECT_EQ((Events{"began 144 386", "ended 144 386", "began 60 386"}), s.events);
    s.fingers.ReleaseAll();
    EXPECT_EQ("ended 60 386", s.events.back());
}

// The pause screen hides the pedals, which lets go of them; on resume a key
// or trigger still held presses its pedal again. A held click control is not
// pressed again (it would click twice), nor is a finger on the screen.
TEST(InputFingers, AHeldPedalIsPressedAgainWhenItComesBack) {
    // Camera becomes a Click control, and the TouchBegan on the brake is a screen finger, not a
    // key finger. Neither should be pressed again after the pause.
    FingerSetup s;
    CGame& g = *s.game;
    g_SpriteButtons.buttons[g.g_spCameraIdx].iType = ButtonType::Click;
    s.fingers.SetTriggers(0.9f, 0.0f);
    s.fingers.Press(InputAction::Camera);
    g_SpriteButtons.TouchBegan(60, 386);  // a finger on the brake
    s.fingers.AfterFrame();
    const int fingers = g_SpriteButtons.touchCount;
    // Runs twice to show that a second hide and show behaves like the first. Each round, the
    // accelerator's key finger is ended and begun again, and the count of touching fingers is back
    // where it was.
    for (int pause = 0; pause < 2; ++pause) {
        for (int control : {g.g_spAccelIdx, g.g_spBrakeIdx, g.g_spCameraIdx}) {
            g_SpriteButtons.Hide(control);
        }
        s.fingers.BeforeFrame(1.0f / 60.0f);
        s.fingers.AfterFrame();
        for (int control : {g.g_spAccelIdx, g.g_spBrakeIdx, g.g_spCameraIdx}) {
            g_SpriteButtons.Show(control);
        }
        s.events.clear();
        s.fingers.BeforeFrame(1.0f / 60.0f);
        EXPECT_EQ((Events{"ended 144 386", "began 144 386"}), s.events);
        EXPECT_TRUE(g_SpriteButtons.buttons[g.g_spAccelIdx].bPressed);
        EXPECT_FALSE(g_SpriteButtons.buttons[g.g_spBrakeIdx].bPressed);
        EXPECT_FALSE(g_SpriteButtons.buttons[g.g_spCameraIdx].bPressed);
        EXPECT_EQ(fingers, g_SpriteButtons.touchCount);
        s.fingers.AfterFrame();
    }
    // Staying on screen, it is not pressed again.
    s.events.clear();
    s.fingers.BeforeFrame(1.0f / 60.0f);
    EXPECT_TRUE(s.events.empty());
}

// Keys and triggers press their own pedal and nothing else, in both wheel
// layouts, where the brake's centre lies inside the accelerator's grown box
// and the other way round (1334x750: the pedals at the bottom corner).
TEST(InputFingers, AKeyOrTriggerPressesItsOwnPedalOnly) {
    // Large, overlapping pedal boxes for both wheel sides, used to check that a key's finger still
    // presses only its own pedal.
    struct Layout {
        const char* name;
        float accelX;
        float brakeX;
    };
    const Layout layouts[] = {{"wheel right", 144, 40}, {"wheel left", 760, 656}};
    using Play = void (*)(InputFingers&);
    struct Case {
        const char* name;
        Play play;
        bool accel;
        bool brake;
    };
    // Each case plays a sequence and gives the pedals expected to be pressed at its end. A key or
    // trigger let go must leave only the other pedal held.
    const Case cases[] = {
        {"Up held, Down tapped",
         [](InputFingers& f) {
             f.Press(InputAction::Accelerate);
             f.AfterFrame();
             f.Press(InputAction::Brake);
             f.AfterFrame();
             f.Release(InputAction::Brake);
         },
         true, false},
        {"Down held, Up tapped",
         [](InputFingers& f) {
             f.Press(InputAction::Brake);
             f.AfterFrame();
             f.Press(InputAction::Accelerate);
             f.Release(InputAction::Accelerate);
             f.AfterFrame();
         },
         false, true},
        {"both held",
         [](InputFingers& f) {
             f.Press(InputAction::Brake);
             f.Press(InputAction::Accelerate);
             f.AfterFrame();
         },
         true, true},
        {"Up pressed while Down is held",
         [](InputFingers& f) {
             f.Press(InputAction::Accelerate);
             f.Press(InputAction::Brake);
             f.AfterFrame();
             f.Release(InputAction::Accelerate);
         },
         false, true},
        {"right trigger held, left trigger squeezed and let go",
         [](InputFingers& f) {
             f.SetTriggers(0.9f, 0.0f);
             f.AfterFrame();
             f.SetTriggers(0.9f, 0.8f);
             f.AfterFrame();
             f.SetTriggers(0.9f, 0.1f);
         },
         true, false},
        {"left trigger held, right trigger pulled and let go",
         [](InputFingers& f) {
             f.SetTriggers(0.0f, 0.9f);
             f.AfterFrame();
             f.SetTriggers(1.0f, 0.9f);
             f.AfterFrame();
             f.SetTriggers(0.0f, 0.9f);
         },
         false, true},
    };
    // A fresh FingerSetup for each case, so fingers left by the last case are gone. After
    // ReleaseAll, no finger remains and neither pedal is pressed.
    for (const Layout& layout : layouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(layout.name) + ": " + c.name);
            FingerSetup s;
            SpriteButton& accel = g_SpriteButtons.buttons[s.game->g_spAccelIdx];
            SpriteButton& brake = g_SpriteButtons.buttons[s.game->g_spBrakeIdx];
            accel.fX = layout.accelX;
            accel.fY = 386;
            accel.fHalfWidth = 50;
            accel.fHalfHeight = 110;
            brake.fX = layout.brakeX;
            brake.fY = 408;
            brake.fHalfWidth = 52;
            brake.fHalfHeight = 66;
            c.play(s.fingers);
            EXPECT_EQ(c.accel, accel.bPressed);
            EXPECT_EQ(c.brake, brake.bPressed);
            s.fingers.ReleaseAll();
            EXPECT_EQ(0, g_SpriteButtons.touchCount);
            EXPECT_FALSE(accel.bPressed || brake.bPressed);
        }
    }
}

// A key finger reaches its control alone: the steering finger crossing the
// accelerator's grown box, and a lever finger next to it, leave it held.
TEST(InputFingers, OtherKeysLeaveAHeldPedalAlone) {
    FingerSetup s;
    SpriteButton& accel = g_SpriteButtons.buttons[s.game->g_spAccelIdx];
    SpriteButton& wheel = g_SpriteButtons.buttons[s.game->g_spWheelIdx];
    wheel.iType = ButtonType::Wheel;
    // Wheel, lever and click types are set so that steering, lever and camera fingers each run
    // their own control's handling near the held accelerator.
    wheel.fX = 250;  // the accelerator's grown box reaches x 248
    wheel.fY = 300;
    g_SpriteButtons.buttons[s.game->g_spGearIdx].iType = ButtonType::Lever;
    g_SpriteButtons.buttons[s.game->g_spCameraIdx].iType = ButtonType::Click;
    s.fingers.Press(InputAction::Accelerate);
    s.fingers.AfterFrame();
    s.fingers.Press(InputAction::SteerLeft);
    // Twenty steering frames sweep the finger far round the wheel, across the accelerator's grown
    // box.
    for (int i = 0; i < 20; ++i) {
        s.fingers.BeforeFrame(1.0f / 60.0f);
        s.fingers.AfterFrame();
    }
    s.fingers.Release(InputAction::SteerLeft);
    s.fingers.BeforeFrame(1.0f / 60.0f);
    s.fingers.Press(InputAction::LeverUp);
    s.fingers.AfterFrame();
    s.fingers.Release(InputAction::LeverUp);
    s.fingers.Press(InputAction::Camera);
    s.fingers.Release(InputAction::Camera);
    s.fingers.AfterFrame();
    // Only the accelerator's finger is left down, so touchCount is 1. The camera's click shows its
    // own finger reached it.
    EXPECT_TRUE(accel.bPressed);
    EXPECT_TRUE(g_SpriteButtons.buttons[s.game->g_spCameraIdx].bClicked);
    EXPECT_EQ(1, g_SpriteButtons.touchCount);
    // Every recorded event must belong to one of the four controls the keys aim at. Any other
    // control means a finger landed where it was not sent.
    for (size_t i = 0; i < s.events.size(); ++i) {
        const int c = s.controls[i];
        const bool own = c == s.game->g_spAccelIdx || c == s.game->g_spWheelIdx ||
                         c == s.game->g_spGearIdx || c == s.game->g_spCameraIdx;
        EXPECT_TRUE(own) << s.events[i] << " reached control " << c;
    }
}

// P pauses through Menu and resumes through the pause screen's Race; Escape
// closes a notice through its Confirm as it cancels a question.
TEST(InputFingers, PauseResumesAndBackClosesANotice) {
    FingerSetup s;
    CGame& g = *s.game;
    // A whole tap, including the frame that ends it.
    auto tap = [&](InputAction action) {
        s.fingers.Press(action);
        s.fingers.Release(action);
        s.fingers.AfterFrame();
    };
    // Each case gives the mode, the key, the controls made active (as Click controls) and the one
    // control that must end up clicked.
    const struct {
        int mode;
        InputAction action;
        std::vector<int32_t*> active;
        int32_t* expected;
    } cases[] = {
        {GameMode::Driving, InputAction::Pause, {&g.g_spMenuIdx}, &g.g_spMenuIdx},
        {GameMode::Paused,
         InputAction::Pause,
         {&g.g_spRaceIdx, &g.g_spBackToMenuIdx},
         &g.g_spRaceIdx},
        {GameMode::Paused,
         InputAction::Back,
         {&g.g_spRaceIdx, &g.g_spBackToMenuIdx},
         &g.g_spBackToMenuIdx},
        {GameMode::Dialog, InputAction::Back, {&g.g_spDialogConfirmIdx}, &g.g_spDialogConfirmIdx},
        {GameMode::Dialog,
         InputAction::Back,
         {&g.g_spDialogCancelIdx, &g.g_spDialogConfirmIdx},
         &g.g_spDialogCancelIdx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " action " << static_cast<int>(c.action));
        // All buttons are cleared each case, so clicks and active flags from the previous case
        // cannot satisfy this one.
        for (SpriteButton& b : g_SpriteButtons.buttons) {
            b.bActive = false;
            b.bClicked = false;
        }
        for (int32_t* index : c.active) {
            g_SpriteButtons.buttons[*index].bActive = true;
            g_SpriteButtons.buttons[*index].iType = ButtonType::Click;
        }
        g.g_iGameMode = c.mode;
        tap(c.action);
        // Exactly one button may be clicked: the expected one.
        for (int i = 0; i < kSpriteButtonCount; ++i) {
            EXPECT_EQ(i == *c.expected, g_SpriteButtons.buttons[i].bClicked) << "control " << i;
        }
    }
}

// With the down-lean key held from time 10.0, the lean grows 0.125 per 0.05, so 2.5 per unit. At
// 11.0 it stops at 0.5 rather than 2.5. Released, it comes back 0.125 by 11.05. A stick of −1 sets
// −0.8 at once. After that, a stick of 0.1 with the other key held moves −0.8 by 0.125 to −0.675.
TEST(InputTilt, KeysLeanAndComeBackTheStickSetsTheLean) {
    InputTilt tilt;
    EXPECT_DOUBLE_EQ(0.0, tilt.Pitch(10.0));
    tilt.SetKeys(false, true);
    EXPECT_NEAR(0.125, tilt.Pitch(10.05), 1e-9);
    EXPECT_NEAR(0.5, tilt.Pitch(11.0), 1e-9);
    tilt.SetKeys(false, false);
    EXPECT_NEAR(0.375, tilt.Pitch(11.05), 1e-9);
    tilt.SetStick(-1.0);
    EXPECT_NEAR(-0.8, tilt.Pitch(11.1), 1e-9);
    tilt.SetStick(0.1);
    tilt.SetKeys(true, false);
    EXPECT_NEAR(-0.675, tilt.Pitch(11.15), 1e-9);
}
