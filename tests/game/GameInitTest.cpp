/*
 * Checks what DirectGame's Start leaves in CGame for a given screen size: the logical metrics,
 * where the sprite buttons land, which records they take in g_SpriteButtons, the start mode and
 * text tables, the driving layout for each wheel setting, the car FindLastAvailableCar picks, and
 * a CGame that is only constructed. Most tests call Start, then read fields of g.game and buttons
 * through g.Button. g_Profile is changed before Start or before LayoutDrivingControls so that the
 * next layout reads it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/system/Clock.h"
#include "tests/support/GameSetup.h"

namespace {

// One expected layout per screen size; the two wheel x values are computed from the zoom of the
// same row.
struct ScreenCase {
    int width, height;
    float logicalHeight, wheelZoom;
    float leaderboardsX, gearY;
    // Wheel x with the wheel on the right and on the left.
    float rightWheelX, leftWheelX;
};

// Pads are the 4:3 screens; 2436 x 1125 is wide enough for the narrow rule.
// The gear lever rises no higher than where its slot, shortened, stays whole
// on screen (99); the wheel shrinks until, on the left, a finger that turns
// it (within 180 of its middle) keeps a unit clear of the left blinker's box
// (from 292).
constexpr float kNarrowZoom = (292.0f - 24.0f - 180.0f - 1.0f) / 104.0f;
// The logical height is 800 * height / width, e.g. 800 * 768 / 1024 = 600. kNarrowZoom is 87 /
// 104, about 0.837, so the first row puts the wheel at 800 - 24 - 87 = 689 on the right and 87 +
// 24 = 111 on the left. The other rows place it flush with the edge, at 800 - 104 * zoom or at 104
// * zoom.
const ScreenCase kScreens[] = {
    {2436, 1125, 369.458f, kNarrowZoom, 56, 99, 800 - 24 - 104 * kNarrowZoom,
     104 * kNarrowZoom + 24},
    {1024, 768, 600.0f, 0.9f, 40, 250, 800 - 104 * 0.9f, 104 * 0.9f},
    {960, 640, 533.333f, 1.03f, 40, 183, 800 - 104 * 1.03f, 104 * 1.03f},
    {1136, 640, 450.704f, 1.0f, 40, 100, 800 - 104.0f, 104.0f},
    {2208, 1242, 450.0f, 0.96f, 40, 100, 800 - 104 * 0.96f, 104 * 0.96f},
    {1334, 750, 449.775f, 1.0f, 40, 99, 800 - 104.0f, 104.0f},
};

// Each size gets a freshly started game with the wheel steering. After the metrics and buttons are
// checked, the wheel side is flipped and only the driving layout is redone.
TEST(GameInitTest, ScreenSizesSetTheMetricsAndTheControls) {
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        DirectGame g;
        g_Profile.bAccelDisabled = true;  // the wheel on the right
        ASSERT_TRUE(g.Start(s.width, s.height));
        CGame& game = *g.game;
        // g_fSH is the logical height and g_fCH half of it. The logical width is 800 in every
        // case, so g_fZoom turns device pixels into logical units, e.g. 800 / 1334 for the last
        // row.
        EXPECT_NEAR(game.g_fSH, s.logicalHeight, 0.001f);
        EXPECT_FLOAT_EQ(game.g_fCH, game.g_fSH * 0.5f);
        EXPECT_FLOAT_EQ(game.g_fSW, 800.0f);
        EXPECT_FLOAT_EQ(game.g_fZoom, 800.0f / s.width);
        EXPECT_NEAR(game.g_fWheelZoom, s.wheelZoom, 1e-5f);
        EXPECT_EQ(g.Button(game.g_spLeaderboardsIdx).fX, s.leaderboardsX);
        EXPECT_EQ(g.Button(game.g_spGearIdx).fY, s.gearY);
        EXPECT_NEAR(g.Button(game.g_spWheelIdx).fX, s.rightWheelX, 1e-3f);
        // The wheel sits 101 zoomed units above the bottom, truncated: for 1334 x 750, 449.775 -
        // 101 = 348.775 gives 348.
        EXPECT_EQ(g.Button(game.g_spWheelIdx).fY, float(int(s.logicalHeight - 101 * s.wheelZoom)));
        // Rows that follow the height, truncated.
        EXPECT_EQ(g.Button(game.g_spRaceIdx).fY, float(int(game.g_fSH - 35)));
        // For 1024 x 768 this gives int(600 * 0.125) = 75, the same half height the next test
        // checks directly.
        EXPECT_EQ(g.Button(game.g_spMenuIdx).fHalfHeight, float(int(game.g_fSH * 0.125f)));
        EXPECT_EQ(g.Button(game.g_spAdBalloonIdx).fHalfHeight, float(int(game.g_fCH)));
        EXPECT_EQ(g.Button(game.g_spProfileLeftIdx).fY, float(int(game.g_fSH * 0.7f + 2)));
        EXPECT_EQ(g.Button(game.g_spFpsIdx).fX, 760.0f);
        EXPECT_FALSE(game.map.g_bMirrorBack) << "no screen here is tall enough";

        g_Profile.bLeftWheel = true;
        // Only LayoutDrivingControls runs again, so the wheel's x has to move without a new Start.
        game.LayoutDrivingControls();
        EXPECT_NEAR(g.Button(game.g_spWheelIdx).fX, s.leftWheelX, 1e-3f);
    }
}

// On a logical screen 600 high, the menu is centred at (400, 300), the middle of 800 by 600.
TEST(GameInitTest, APadOf1024x768) {
    DirectGame g;
    ASSERT_TRUE(g.Start(1024, 768));
    CGame& game = *g.game;
    const SpriteButton& menu = g.Button(game.g_spMenuIdx);
    EXPECT_EQ(menu.fX, 400.0f);
    EXPECT_EQ(menu.fY, 300.0f);
    EXPECT_EQ(menu.fHalfWidth, 110.0f);
    EXPECT_EQ(menu.fHalfHeight, 75.0f);
    EXPECT_EQ(g.Button(game.g_spDialogOkIdx).fY, 340.0f);
    EXPECT_EQ(g.Button(game.g_spGoogleSignInIdx).fY, 380.0f);
}

TEST(GameInitTest, StartUpEndsInTheMainMenuWithTheFirstOffer) {
    DirectGame g;
    // The gold and coin set here, before Start, must reach the rendered counters, and Start sets
    // both clocks to kGameTestTime.
    g_Profile.iGold = 12;
    g_Profile.iCoin = 3400;
    ASSERT_TRUE(g.Start(1334, 750));
    CGame& game = *g.game;
    EXPECT_EQ(game.g_iGameMode, GameMode::MainMenu);
    EXPECT_EQ(game.g_iLastGameMode, GameMode::None);
    EXPECT_EQ(game.map.g_iMissionType, MissionType::VipEscort);
    EXPECT_EQ(game.g_iCameraMode, 4);
    EXPECT_EQ(game.g_fRenderGold, 12.0);
    EXPECT_EQ(game.g_fRenderCoin, 3400.0);
    EXPECT_EQ(game.g_OldTime, kGameTestTime);
    EXPECT_EQ(game.startTime, kGameTestTime);
    // The 45 controls take records 0..44 in the table's order.
    EXPECT_EQ(game.g_spWheelIdx, 0);
    EXPECT_EQ(game.g_spMenuIdx, 8);
    EXPECT_EQ(game.g_spRaceIdx, 12);
    EXPECT_EQ(game.g_spCancelSearchIdx, 25);
    EXPECT_EQ(game.g_spStageStartIdx, 30);
    EXPECT_EQ(game.g_spDrivingAdIdx, 44);
    // Record 45, just past the last control, is left Free.
    EXPECT_EQ(g_SpriteButtons.buttons[44].iType, ButtonType::Click);
    EXPECT_EQ(g_SpriteButtons.buttons[45].iType, ButtonType::Free);
    EXPECT_EQ(g.Button(game.g_spStageStartIdx).iFrame, 8);
    EXPECT_EQ(g.Button(game.g_spGearIdx).iType, ButtonType::Lever);
    EXPECT_EQ(g.Button(game.g_spAccelIdx).iType, ButtonType::Hold);
    // Text tables: plain names and the bundle's translations.
    EXPECT_STREQ(game.strMission[4], "VIP ESCORT");
    EXPECT_STREQ(game.strClassName[3], "S CLASS");
    EXPECT_GT(strlen(game.abilityString[5]), 0u);
    EXPECT_GT(strlen(game.strMessage[8]), 0u);
}

// Before each case the wheel's x is reset to 696, so that tilt, which leaves the wheel where it
// is, can be told apart from the right-hand wheel. With the wheel on the left, the other controls
// move across: the gear goes from 728 to 64 and the camera from 40 to 760. Only the camera's
// drawing x follows its hit x.
TEST(GameInitTest, TheLayoutRuleBySetting) {
    struct Case {
        const char* name;
        bool wheelSteers, leftWheel;
        float wheel, accel, brake, gear, camera;
    };
    // 1334 x 750: wheel zoom 1, the wheel first placed at 696.
    const Case cases[] = {
        {"tilt", false, false, 696, 720, 80, 728, 40},
        {"tilt ignores the wheel side", false, true, 696, 720, 80, 728, 40},
        {"wheel on the left", true, true, 104, 760, 656, 64, 760},
        {"wheel on the right", true, false, 696, 144, 40, 728, 40},
    };
    DirectGame g;
    ASSERT_TRUE(g.Start(1334, 750));
    CGame& game = *g.game;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g.Button(game.g_spWheelIdx).fX = 696;
        g_Profile.bAccelDisabled = k.wheelSteers;
        g_Profile.bLeftWheel = k.leftWheel;
        game.LayoutDrivingControls();
        EXPECT_FLOAT_EQ(g.Button(game.g_spWheelIdx).fX, k.wheel);
        EXPECT_FLOAT_EQ(g.Button(game.g_spAccelIdx).fX, k.accel);
        EXPECT_FLOAT_EQ(g.Button(game.g_spBrakeIdx).fX, k.brake);
        EXPECT_FLOAT_EQ(g.Button(game.g_spGearIdx).fX, k.gear);
        EXPECT_FLOAT_EQ(g.Button(game.g_spCameraIdx).fX, k.camera);
        EXPECT_FLOAT_EQ(g.Button(game.g_spCameraIdx).fDrawX, k.camera);
        EXPECT_EQ(g.Button(game.g_spAccelIdx).fDrawX, 144.0f) << "other drawing places stay";
    }
}

// By these cases the result is the highest model that is owned or rented with distance left. Car
// 20 beats 7 only while its rent is above zero, and 27 beats 3 with just 1 left.
TEST(GameInitTest, LastAvailableCar) {
    struct Case {
        const char* name;
        int owned, rented, rentLeft, expected;
    };
    const Case cases[] = {
        {"fresh profile", 0, -1, 0, 0},
        {"owning 7, renting 20", 7, 20, 500, 20},
        {"a rent run out does not count", 7, 20, 0, 7},
        {"owning 15 only", 15, -1, 0, 15},
        {"renting 27", 3, 27, 1, 27},
    };
    DirectGame g;
    ASSERT_TRUE(g.Start(1334, 750));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a default profile, so cars and rents from earlier cases cannot
        // leak in.
        g_Profile = PlayerProfile();
        g_Profile.bHasCar[0] = true;
        g_Profile.bHasCar[k.owned] = true;
        if (k.rented >= 0) {
            g_Profile.iCarRent[k.rented] = k.rentLeft;
        }
        EXPECT_EQ(g.game->FindLastAvailableCar(), k.expected);
    }
    // Even with car 0 not owned, the result is still 0.
    g_Profile = PlayerProfile();
    EXPECT_EQ(g.game->FindLastAvailableCar(), 0) << "nothing owned at all";
}

// Builds a CGame inside a GameTestEnvironment without calling Start. It then checks a sample of
// each kind of field for zero: mode, times, an index, nested flags and the last byte of a text
// table.
TEST(GameInitTest, TheConstructorStartsEveryFieldZeroed) {
    GameTestEnvironment env;
    auto game = std::make_unique<CGame>();
    EXPECT_EQ(game->g_iGameMode, 0);
    EXPECT_EQ(game->g_fAppTime, 0.0f);
    EXPECT_EQ(game->g_spAdBalloonIdx, 0);
    EXPECT_EQ(game->g_OldTime, 0.0);
    EXPECT_FALSE(game->result.bWon);
    EXPECT_FALSE(game->adBalloon.bLive);
    EXPECT_EQ(game->scoreString[0], 0);
    EXPECT_EQ(game->strMission[8][255], 0);
    EXPECT_FALSE(game->g_bShowVideo);
}

}  // namespace
