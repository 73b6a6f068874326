#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/MenuGame.h"

namespace {

class OptionsTest : public ::testing::Test {
protected:
    MenuGame m;
    CGame& g = m.game;

    void SetUp() override { m.Enter(GameMode::Options); }
    // Tiles stand at x 130 + 210 n with the strip at rest; the strip is
    // moved so that tile n shows.
    void TapTile(int n) {
        g.tabOption.fScroll = n < 3 ? -130.0f : 360.0f;
        m.Tap(210.0f * n - g.tabOption.fScroll, m.StripY());
    }
};

// Each tap steps one setting to the next value and asks for a save; the
// values come round again.
TEST_F(OptionsTest, EachTileStepsThroughItsValuesAndWraps) {
    struct Tile {
        const char* name;
        int tile;
        std::string (*state)();
        std::vector<std::string> steps;  // after each tap, from a fresh profile
    };
    const Tile tiles[] = {
        {"music",
         0,
         [] { return std::string(g_Profile.musicDisabled ? "off" : "on"); },
         {"off", "on"}},
        {"sound",
         1,
         [] { return std::string(g_Profile.soundDisabled ? "off" : "on"); },
         {"off", "on"}},
        {"steering",
         2,
         [] {
             return std::string(
                 !g_Profile.bAccelDisabled ? "tilt" : (g_Profile.bLeftWheel ? "left" : "right"));
         },
         {"left", "tilt", "right"}},
        {"sensitivity",
         3,
         [] { return std::to_string(g_Profile.iWheelSensitivity); },
         {"1", "2", "3", "4", "-4", "-3", "-2", "-1", "0"}},
        {"driver side",
         4,
         [] { return std::string(g_Profile.bRightDriver ? "right" : "left"); },
         {"right", "left"}},
        {"units",
         5,
         [] { return std::string(g_Profile.bShowYard ? "imperial" : "metric"); },
         {"imperial", "metric"}},
    };
    for (const Tile& t : tiles) {
        g_Profile = PlayerProfile();  // wheel steering on the right, sensitivity 0
        const std::string first = t.state();
        for (size_t i = 0; i < t.steps.size(); ++i) {
            g.g_bNeedBackUp = false;
            TapTile(t.tile);
            EXPECT_EQ(t.state(), t.steps[i]) << t.name << " tap " << i + 1;
            EXPECT_TRUE(g.g_bNeedBackUp) << t.name;
        }
        EXPECT_EQ(t.state(), first) << t.name << " did not come round";
    }
}

// The driving controls move to the chosen side at once.
TEST_F(OptionsTest, TheDrivingLayoutFollowsTheSteeringTile) {
    struct Layout {
        const char* name;
        float wheel, accel, brake, gear, camera;
    };
    // 1334 x 750: wheel zoom 1, logical height 450.
    const Layout steps[] = {{"wheel left", 104, 760, 656, 64, 760},
                            {"tilt", -1, 720, 80, 728, 40},
                            {"wheel right", 696, 144, 40, 728, 40}};
    const SpriteButton* b = g_SpriteButtons.buttons;
    for (const Layout& l : steps) {
        TapTile(2);
        if (l.wheel >= 0) {
            EXPECT_FLOAT_EQ(b[g.g_spWheelIdx].fX, l.wheel) << l.name;
        }
        EXPECT_FLOAT_EQ(b[g.g_spAccelIdx].fX, l.accel) << l.name;
        EXPECT_FLOAT_EQ(b[g.g_spBrakeIdx].fX, l.brake) << l.name;
        EXPECT_FLOAT_EQ(b[g.g_spGearIdx].fX, l.gear) << l.name;
        EXPECT_FLOAT_EQ(b[g.g_spCameraIdx].fX, l.camera) << l.name;
    }
}

TEST_F(OptionsTest, SensitivityOutsideItsRangeComesBackIn) {
    for (int stored : {4, 50, -5, -60}) {
        g_Profile.iWheelSensitivity = stored;
        TapTile(3);
        EXPECT_GE(g_Profile.iWheelSensitivity, -4) << stored;
        EXPECT_LE(g_Profile.iWheelSensitivity, 4) << stored;
    }
}

TEST_F(OptionsTest, TapsOutsideTheTilesChangeNothing) {
    const PlayerProfile before = g_Profile;
    g.tabOption.fScroll = -130.0f;
    m.Tap(20.0f, m.StripY());            // left of tile 0
    m.Tap(400.0f, m.StripY() + 120.0f);  // off the strip
    EXPECT_FALSE(g.g_bNeedBackUp);
    EXPECT_EQ(g_Profile.bAccelDisabled, before.bAccelDisabled);
    EXPECT_EQ(g_Profile.iWheelSensitivity, before.iWheelSensitivity);
}

TEST_F(OptionsTest, TheHiddenCornerSwitchesTheFrameRate) {
    EXPECT_FALSE(g.g_bShowFPS);
    m.Tap(770.0f, 30.0f);
    EXPECT_TRUE(g.g_bShowFPS);
    m.Tap(770.0f, 30.0f);
    EXPECT_FALSE(g.g_bShowFPS);
    EXPECT_FALSE(g.g_bNeedBackUp);  // not a saved setting
}

}  // namespace
