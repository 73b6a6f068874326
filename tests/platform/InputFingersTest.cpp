#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game/CGame.h"
#include "platform/InputFingers.h"
#include "platform/InputTilt.h"

namespace {

// A game with a few controls at known places, and the finger events the keys
// produce.
struct FingerSetup {
    SpriteButtonList savedButtons = g_SpriteButtons;
    std::unique_ptr<CGame> game = std::make_unique<CGame>();
    std::vector<std::string> events;
    InputFingers fingers{game.get(), FingerSink{
                                         [this](float x, float y) { Add("began", x, y); },
                                         [this](float x, float y) { Add("moved", x, y); },
                                         [this](float x, float y) { Add("ended", x, y); },
                                     }};

    FingerSetup() {
        CGame& g = *game;
        for (int* index :
             {&g.g_spWheelIdx, &g.g_spAccelIdx, &g.g_spBrakeIdx, &g.g_spGearIdx, &g.g_spCameraIdx,
              &g.g_spMenuIdx, &g.g_spBlinkerLeftIdx, &g.g_spBlinkerRightIdx, &g.g_spEmergencyIdx,
              &g.g_spDialogCancelIdx, &g.g_spBackToMenuIdx, &g.g_spMenuMainIdx}) {
            *index = -1;
        }
        Control(0, &g.g_spWheelIdx, 650, 300, 120, 120);
        Control(1, &g.g_spAccelIdx, 144, 386, 40, 60);
        Control(2, &g.g_spBrakeIdx, 60, 386, 40, 60);
        Control(3, &g.g_spGearIdx, 230, 300, 30, 70);
        Control(4, &g.g_spCameraIdx, 400, 40, 30, 30);
        Control(5, &g.g_spMenuIdx, 760, 40, 30, 30);
        Control(6, &g.g_spBackToMenuIdx, 100, 420, 60, 30);
        Control(7, &g.g_spDialogCancelIdx, 500, 300, 60, 30);
        Control(8, &g.g_spMenuMainIdx, 60, 30, 50, 25);
        g.map.g_iGear = 3;
        g.g_iGameMode = GameMode::Cargo;
    }
    ~FingerSetup() { g_SpriteButtons = savedButtons; }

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
    void Add(const char* what, float x, float y) {
        events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(lroundf(x))) +
                         " " + std::to_string(static_cast<int>(lroundf(y))));
    }
};

using Events = std::vector<std::string>;

}  // namespace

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

TEST(InputFingers, ATapLastsAtLeastOneFrame) {
    FingerSetup s;
    s.fingers.Press(InputAction::Camera);
    s.fingers.Release(InputAction::Camera);
    EXPECT_EQ(Events{"began 400 40"}, s.events);
    s.fingers.AfterFrame();
    EXPECT_EQ((Events{"began 400 40", "ended 400 40"}), s.events);
}

TEST(InputFingers, InactiveOrMissingControlsAreNotTouched) {
    FingerSetup s;
    g_SpriteButtons.buttons[s.game->g_spAccelIdx].bActive = false;
    s.fingers.Press(InputAction::Accelerate);
    s.fingers.Press(InputAction::Hazard);  // no such control
    s.fingers.AfterFrame();
    s.fingers.Release(InputAction::Accelerate);
    EXPECT_TRUE(s.events.empty());
}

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
