/*
 * Sets CGame, CMap and g_Profile fields directly through the DrivingGame harness, runs one frame
 * of UpdateDrivingControls or UpdateDriving, and checks the result. The frames cover steering from
 * tilt and from the wheel, the wheel's return, the gear lever, the driving buttons, the blinker
 * rules and coin rewards, round failures, reaching the goal, pausing, mirrors, and the fallback
 * for a car that may not be driven. State carries over between cases inside a test, so each loop
 * resets the fields its expectations depend on, often by calling StartRound or replacing
 * g_Profile.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/game/DrivingController.h"
#include "tests/support/DrivingGame.h"

namespace {

// Frame step in seconds for frames where the step length does not matter to the expectation.
constexpr float kDt = 0.01f;

// game and map are declared after d, so they are bound to it only once it has been constructed.
struct DrivingController : ::testing::Test {
    DrivingGame d;
    CGame& game = d.game;
    CMap& map = d.map;

    // Puts the car `lateral` metres from the road's centre line on its own
    // side, heading along the road.
    void PlaceAtLateral(float lateral, float y) {
        // The road's centre line lies at kBlockSize times the destination column. The side is
        // taken from the car's current x, so the car stays on the half it was on; a car exactly on
        // the line goes to the negative side.
        const float centre = kBlockSize * static_cast<float>(map.g_iDstX);
        const float side = map.player.m_cx > centre ? 1.0f : -1.0f;
        MoveCar(map, centre + side * lateral, y, map.player.m_CarAngle);
    }
    // The wheel steers while driving; held so it does not spring back.
    void HoldWheelAt(float rotation) {
        // Clearing tilt steering puts the wheel in charge during driving, and pressing the wheel
        // keeps ReturnWheel from turning it back.
        g_Profile.bAccelDisabled = true;
        d.Button(DrivingGame::kWheel).bPressed = true;
        d.Button(DrivingGame::kWheel).fRotation = rotation;
    }
};

// At sensitivity 0 a tilt within 0.05 either way gives no steering. Tilt 0.07 gives the same
// 0.0211 that a wheel turned 10 gives in the next test, and higher sensitivity makes the same tilt
// steer harder.
TEST_F(DrivingController, TiltSteersInStepsOfTenPastADeadBand) {
    struct {
        float tilt;
        int sensitivity;
        float steer;
    } cases[] = {
        {0.05f, 0, 0.0f}, {-0.05f, 0, 0.0f},  {0.07f, 0, 0.0211f}, {-0.1f, 0, -0.0315f},
        {0.5f, 0, 0.25f}, {1.2f, 0, 1.1331f}, {0.07f, 4, 0.0388f}, {-0.5f, -4, -0.2167f},
    };
    g_Profile.bAccelDisabled = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << " sensitivity " << c.sensitivity);
        g_Profile.iWheelSensitivity = c.sensitivity;
        game.g_fAccelerometer = c.tilt;
        // The wheel angle is not reset between cases, so each expected value must be reached
        // within a single frame.
        game.UpdateDrivingControls(kDt);
        EXPECT_NEAR(c.steer, game.g_fWheelAngle, 0.0005f);
    }
}

TEST_F(DrivingController, WheelFollowsTheSensitivityCurve) {
    struct {
        float rotation;
        int sensitivity;
        float steer;
    } cases[] = {
        {540.0f, -4, 1.0f},    {540.0f, 0, 1.0f},     {540.0f, 4, 1.0f},   {-540.0f, 2, -1.0f},
        {270.0f, -4, 0.2857f}, {10.0f, 0, 0.0211f},   {10.0f, 4, 0.0388f}, {0.1f, 4, 0.0f},
        {-0.1f, 0, 0.0f},      {-10.0f, 0, -0.0211f},
    };
    // A rotation of 540 either way saturates to 1 or -1 at every sensitivity tried, and 0.1 either
    // way falls inside the dead band.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "wheel " << c.rotation << " sensitivity " << c.sensitivity);
        g_Profile.iWheelSensitivity = c.sensitivity;
        HoldWheelAt(c.rotation);
        game.UpdateDrivingControls(kDt);
        EXPECT_NEAR(c.steer, game.g_fWheelAngle, 0.0005f);
    }
    // A setting out of range from a stored profile steers like the nearest one.
    EXPECT_FLOAT_EQ(SteeringCurve(10.0f, 4), SteeringCurve(10.0f, 90));
    EXPECT_FLOAT_EQ(SteeringCurve(540.0f, -4), SteeringCurve(540.0f, -62));
}

// In the countdown, tilt steers even though the wheel is held at full lock: no tilt gives exactly
// 0, and 0.5 gives the same 0.25 as in the tilt test.
TEST_F(DrivingController, CountdownSteersByTiltEvenWithTheWheelSetting) {
    HoldWheelAt(540.0f);
    game.g_iGameMode = GameMode::Countdown;
    game.g_fAccelerometer = 0.0f;
    game.UpdateDrivingControls(kDt);
    EXPECT_EQ(0.0f, game.g_fWheelAngle);
    game.g_fAccelerometer = 0.5f;
    game.UpdateDrivingControls(kDt);
    EXPECT_NEAR(0.25f, game.g_fWheelAngle, 0.0005f);
}

// At 20 m/s the wheel comes back 16 units in 0.02 s (100 to 84), and at 2 m/s only 3.2. At a
// standstill it does not move. A rotation smaller than one step, such as 15 at 20 m/s, ends at
// exactly 0 and never crosses to the other side.
TEST_F(DrivingController, ReleasedWheelComesBackFasterWithSpeed) {
    struct {
        float rotation, speed, dt, after;
    } cases[] = {
        {100.0f, 20.0f, 0.02f, 84.0f},   {100.0f, 2.0f, 0.02f, 96.8f},
        {-100.0f, 20.0f, 0.02f, -84.0f}, {100.0f, 0.0f, 0.02f, 100.0f},
        {15.0f, 20.0f, 0.02f, 0.0f},     {-16.0f, 10.0f, 0.02f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " at " << c.speed << " m/s");
        EXPECT_NEAR(c.after, ReturnWheel(c.rotation, c.speed, c.dt), 1e-3f);
    }

    // In the frame: released, the wheel comes back; held, it stays.
    SpriteButton& wheel = d.Button(DrivingGame::kWheel);
    // The fixture's wheel starts unpressed, so the frame turns it back by the same 16 that
    // ReturnWheel gives.
    d.SetSpeed(20.0f);
    wheel.fRotation = 100.0f;
    game.UpdateDrivingControls(0.02f);
    EXPECT_NEAR(84.0f, wheel.fRotation, 1e-3f);
    wheel.bPressed = true;
    game.UpdateDrivingControls(0.02f);
    EXPECT_NEAR(84.0f, wheel.fRotation, 1e-3f);
}

// At a standstill the lever's offset picks the gear: -47 or less gives gear 0, -46 to 3 gives 1, 4
// to 45 gives 2, and 46 or more gives 3. At 4.9 m/s the lever still shifts, but from 5.0 m/s the
// gear stays at 1 whatever the offset.
TEST_F(DrivingController, GearLeverBandsAndTheLockFromFiveMetresASecond) {
    struct {
        int offsetY;
        float speed;
        int gear;
    } cases[] = {
        {-60, 0.0f, 0}, {-47, 0.0f, 0}, {-46, 0.0f, 1}, {3, 0.0f, 1},
        {4, 0.0f, 2},   {45, 0.0f, 2},  {46, 0.0f, 3},  {50, 4.9f, 3},
        {-50, 4.9f, 0}, {50, 5.0f, 1},  {-50, 7.0f, 1},
    };
    SpriteButton& lever = d.Button(DrivingGame::kGear);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offsetY << " at " << c.speed << " m/s");
        // Every case starts from gear 1, so a case that expects 1 shows the lever was locked or
        // left in band 1.
        map.g_iGear = 1;
        d.SetSpeed(c.speed);
        lever.bPressed = true;
        lever.iOffsetY = c.offsetY;
        game.UpdateDrivingControls(kDt);
        EXPECT_EQ(c.gear, map.g_iGear);
    }
    // Not held, the lever stays where it is, whatever the last offset.
    lever.bPressed = false;
    // An offset of 60 would select gear 3 if the lever were held.
    lever.iOffsetY = 60;
    d.SetSpeed(0.0f);
    game.UpdateDrivingControls(kDt);
    EXPECT_EQ(1, map.g_iGear);
}

TEST_F(DrivingController, ButtonsCycleTheCameraAndWorkBlinkersAndHazardLights) {
    // Each click advances the camera mode one step, and after 4 it wraps back to 2.
    const int cameras[] = {2, 3, 4, 2};
    for (int expected : cameras) {
        d.Click(DrivingGame::kCamera);
        game.UpdateDrivingControls(kDt);
        EXPECT_EQ(expected, game.g_iCameraMode);
    }

    // The blinker state carries from press to press, so the order of this list matters.
    struct {
        DrivingGame::Control button;
        int blinker;
    } presses[] = {
        // Its own side on from off; any blinker off; never straight across.
        {DrivingGame::kBlinkerLeft, -1}, {DrivingGame::kBlinkerRight, 0},
        {DrivingGame::kBlinkerRight, 1}, {DrivingGame::kBlinkerRight, 0},
        {DrivingGame::kBlinkerRight, 1}, {DrivingGame::kBlinkerLeft, 0},
    };
    for (const auto& p : presses) {
        d.Click(p.button);
        game.UpdateDrivingControls(kDt);
        EXPECT_EQ(p.blinker, map.g_iBlinker);
        // The frame consumes the click, so it cannot act again in the next frame.
        EXPECT_FALSE(d.Button(p.button).bClicked);
    }

    d.Click(DrivingGame::kEmergency);
    game.UpdateDrivingControls(kDt);
    EXPECT_TRUE(map.g_bEmergency);
    d.Click(DrivingGame::kEmergency);
    game.UpdateDrivingControls(kDt);
    EXPECT_FALSE(map.g_bEmergency);

    // A tap on the wheel's hub is the horn: read and cleared in the frame.
    d.Button(DrivingGame::kWheel).bClicked = true;
    game.UpdateDrivingControls(kDt);
    EXPECT_FALSE(d.Button(DrivingGame::kWheel).bClicked);
}

// Steering back toward straight cancels a blinker only when the steering is on the blinker's own
// side, with right blinker 1 matching positive steering. Steering on the other side leaves the
// blinker on.
TEST_F(DrivingController, SteeringBackCancelsTheBlinkerOfThatSide) {
    struct {
        int blinker;
        float sign;
        int blinkerAfter;
    } cases[] = {{1, 1.0f, 0}, {-1, -1.0f, 0}, {-1, 1.0f, -1}, {1, -1.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "blinker " << c.blinker << " steering " << c.sign);
        map.g_iBlinker = c.blinker;
        // The angle is reset so that the first frame reaches 0.3 from rest in every case.
        game.g_fWheelAngle = 0.0f;
        // s 0.3, then 0.204, then 0.084: off in the frame s falls below 0.1.
        HoldWheelAt(c.sign * 259.6f);
        game.UpdateDrivingControls(kDt);
        EXPECT_NEAR(c.sign * 0.3f, game.g_fWheelAngle, 0.001f);
        HoldWheelAt(c.sign * 200.0f);
        game.UpdateDrivingControls(kDt);
        EXPECT_EQ(c.blinker, map.g_iBlinker);
        HoldWheelAt(c.sign * 100.0f);
        game.UpdateDrivingControls(kDt);
        EXPECT_EQ(c.blinkerAfter, map.g_iBlinker);
    }
}

// The flicks run in sequence, with each tilt compared with the previous frame's. From off, a flick
// to 0.31 or more lights the blinker on that side. A flick to the side already lit changes
// nothing, and a flick the other way switches it off. Staying past the threshold, as 0.5 after
// 0.35, is no new flick.
TEST_F(DrivingController, TiltFlickWorksTheBlinkersWhenTheWheelSteers) {
    HoldWheelAt(0.0f);
    struct {
        float tilt;
        int blinker;
    } flicks[] = {
        {0.35f, 1},   {0.0f, 1},  {0.4f, 1}, {-0.4f, 0}, {0.0f, 0},
        {-0.35f, -1}, {0.35f, 0}, {0.5f, 0}, {0.0f, 0},  {0.31f, 1},
    };
    for (const auto& f : flicks) {
        SCOPED_TRACE(testing::Message() << "tilt " << f.tilt);
        game.g_fAccelerometer = f.tilt;
        game.UpdateDrivingControls(kDt);
        EXPECT_EQ(f.blinker, map.g_iBlinker);
        EXPECT_EQ(f.tilt, game.g_fAccelLast);
    }
}

// The car is 4.8 m out in the middle lane. For a left driver, moving in to 3.0 m needs blinker -1
// and moving out to 6.6 m needs blinker 1, and a right driver's blinkers are the other way round.
// A change made with the blinker off, or during a turn, earns nothing.
TEST_F(DrivingController, LaneChangeEarnsACoinOnlyWhenSignalledTheWayOfTheChange) {
    struct {
        bool rightDriver;
        int blinker;
        float toLateral;
        bool turning;
        int coins;
    } cases[] = {
        // Lanes are counted from the centre line: a lower index is towards it.
        {false, -1, 3.0f, false, 1}, {false, 1, 3.0f, false, 0}, {false, 1, 6.6f, false, 1},
        {false, -1, 6.6f, false, 0}, {true, 1, 3.0f, false, 1},  {true, -1, 3.0f, false, 0},
        {true, -1, 6.6f, false, 1},  {true, 1, 6.6f, false, 0},  {false, 0, 3.0f, false, 0},
        {false, -1, 3.0f, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rightDriver ? "right" : "left") << " driver, blinker "
                                        << c.blinker << " to " << c.toLateral << " m");
        g_Profile.bRightDriver = c.rightDriver;
        // StartRound resets the round, so the car and its lateral reference come from a fresh
        // start in every case.
        d.StartRound(MissionType::Speed);
        const float y = map.player.m_cy;
        PlaceAtLateral(c.toLateral, y);
        // The frame before left the car in the middle lane.
        map.g_dx = 4.8f;
        map.g_bNowTurning = c.turning;
        map.g_iBlinker = c.blinker;
        // The coin counter is cleared, so the expected 0 or 1 counts only this frame's change.
        map.g_iAcquiredCoinForThisStage = 0;
        game.UpdateDrivingControls(kDt);
        EXPECT_NE(1, map.GetLaneIndex());
        EXPECT_EQ(c.coins, map.g_iAcquiredCoinForThisStage);
        EXPECT_EQ(c.coins == 1, game.movingCoin.bVisible);
        game.movingCoin.bVisible = false;
        // Any change of lane switches the blinker off.
        EXPECT_EQ(0, map.g_iBlinker);
    }
}

struct TurnGrades : DrivingController {
    // The car 18 m past the junction it turned at, so this frame ends the turn.
    void FinishTurn(float speed, float seconds, int relDir) {
        // The y is 110 short of the destination row's line, and g_fTurnStartTime is set so the
        // turn has lasted `seconds` when this frame closes it.
        const float y = kBlockSize * static_cast<float>(map.g_iDstY) - 110.0f;
        PlaceAtLateral(4.8f, y);
        d.SetSpeed(speed);
        map.g_fEnginePower = 3.5f;
        map.g_bNowTurning = true;
        map.g_iRelDirCur = relDir;
        map.g_fTurnStartTime = map.g_fTravelTime - seconds;
        game.UpdateDriving(0.001f);
        // Asserts rather than expects, because the grading below would mean nothing if the turn
        // had not ended here or the round had ended.
        ASSERT_FALSE(map.g_bNowTurning);
        ASSERT_EQ(GameMode::Driving, game.g_iGameMode);
    }
};

// The rating is shown for quick turns. A left turn taking 2.5 s, or a turn back taking 6.1 s,
// shows nothing and earns nothing. Only the turn back counts as perfect and earns two grades here.
// Left and right differ by driver side: a right turn of 1.6 s is rated 1 for a right driver and 0
// for a left one.
TEST_F(TurnGrades, QuickTurnsAreGradedAndTurningBackEarnsABonus) {
    struct {
        float speed, seconds;
        int relDir;
        bool rightDriver;
        bool shown;
        int rate, coins, perfect;
    } cases[] = {
        // trunc(0.25 v + 13 - 5 d - 3.5), plus the bonus of the turn.
        {12.0f, 2.0f, Turn::Straight, false, true, 0, 0, 0},
        {12.0f, 2.0f, Turn::Back, false, true, 2, 1, 1},
        {12.0f, 1.4f, Turn::Left, true, true, 1, 1, 0},
        {12.0f, 1.6f, Turn::Right, true, true, 1, 1, 0},
        {12.0f, 1.6f, Turn::Right, false, true, 0, 0, 0},
        {12.0f, 1.6f, Turn::Left, false, true, 1, 1, 0},
        {12.0f, 2.5f, Turn::Left, true, false, 0, 0, 0},
        {12.0f, 6.1f, Turn::Back, false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.speed << " m/s, " << c.seconds << " s, turn " << c.relDir
                     << (c.rightDriver ? " right driver" : " left driver"));
        g_Profile.bRightDriver = c.rightDriver;
        d.StartRound(MissionType::Speed);
        game.effectTurn.bVisible = false;
        map.g_iAcquiredCoinForThisStage = 0;
        map.g_iPerfectTurn = 0;
        FinishTurn(c.speed, c.seconds, c.relDir);
        EXPECT_EQ(c.shown, game.effectTurn.bVisible);
        // The rating and its position are only meaningful when the effect is shown.
        if (c.shown) {
            EXPECT_EQ(c.rate, game.effectTurn.iRate);
            EXPECT_EQ(400.0f, game.effectTurn.fX);
            EXPECT_EQ(game.g_fSH - 120.0f, game.effectTurn.fY);
        }
        EXPECT_EQ(c.coins, map.g_iAcquiredCoinForThisStage);
        EXPECT_EQ(c.perfect, map.g_iPerfectTurn);
    }
}

// The car is placed 15 short of the junction, so this frame begins the turn. A left driver earns
// the coin with blinker 1 for a right turn, and a right driver with -1 for a left turn. For a turn
// back, a right driver needs 1 and a left driver -1.
TEST_F(TurnGrades, ABlinkerShowingTheTurnAheadEarnsACoinAsTheTurnBegins) {
    struct {
        int relNext;
        bool rightDriver;
        int blinker, coins;
    } cases[] = {
        {Turn::Right, false, 1, 1}, {Turn::Right, false, -1, 0}, {Turn::Left, true, -1, 1},
        {Turn::Left, true, 1, 0},   {Turn::Back, true, 1, 1},    {Turn::Back, false, -1, 1},
        {Turn::Back, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.relNext << " blinker " << c.blinker);
        g_Profile.bRightDriver = c.rightDriver;
        d.StartRound(MissionType::Speed);
        map.g_iRelDirNext = c.relNext;
        PlaceAtLateral(4.8f, kBlockSize * static_cast<float>(map.g_iDstY) - 15.0f);
        map.g_iBlinker = c.blinker;
        map.g_iAcquiredCoinForThisStage = 0;
        game.UpdateDriving(0.001f);
        ASSERT_TRUE(map.g_bNowTurning);
        EXPECT_EQ(c.coins, map.g_iAcquiredCoinForThisStage);
    }
}

struct Failures : DrivingController {};

// g_Profile is replaced in every case, so the accident count and car damage start from zero.
// Lateral 30 m puts the car off the road, which counts as a crash. Without fuel, the car keeps
// driving at 0.5 m/s and fails at 0.09 m/s. A travel time of 181 with fuel left runs out the time.
TEST_F(Failures, ACrashWinsOverRunningOutAndACarOutOfFuelRollsOutFirst) {
    struct {
        const char* name;
        bool offRoad;
        float speed, gas, time;
        int mode;
        int accidents;
        bool heavyDamage;
    } cases[] = {
        {"crash while out of fuel", true, 0.0f, -1.0f, 20.0f, GameMode::MissionFailed, 1, true},
        {"rolling without fuel", false, 0.5f, -1.0f, 20.0f, GameMode::Driving, 0, false},
        {"stopped without fuel", false, 0.09f, -1.0f, 20.0f, GameMode::MissionFailed, 0, false},
        {"out of time", false, 0.0f, 10.0f, 181.0f, GameMode::MissionFailed, 0, false},
        {"standing with fuel and time", false, 0.0f, 10.0f, 20.0f, GameMode::Driving, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Profile = PlayerProfile();
        g_Profile.soundDisabled = true;
        game.g_iGameMode = GameMode::Driving;
        d.StartRound(MissionType::Speed);
        PlaceAtLateral(c.offRoad ? 30.0f : 4.8f, map.player.m_cy);
        d.SetSpeed(c.speed);
        map.g_fGasLeft = c.gas;
        map.g_fTravelTime = c.time;
        map.driver.bVisible = true;
        // The coin total just before the frame, which a failure records in result.iLastCoin.
        g_Profile.iCoin = 70;
        game.UpdateDriving(0.001f);
        EXPECT_EQ(c.mode, game.g_iGameMode);
        EXPECT_EQ(c.accidents, g_Profile.iAccidentNo);
        EXPECT_EQ(c.heavyDamage, g_Profile.iCarDamage[0] >= 321);
        if (c.mode == GameMode::MissionFailed) {
            EXPECT_EQ(70, game.result.iLastCoin);
            // Every failure here also sets g_bNeedBackUp.
            EXPECT_TRUE(game.g_bNeedBackUp);
            // The driver steps out after a crash; out of fuel he stays in.
            EXPECT_EQ(c.offRoad, map.driver.bVisible);
        }
    }
}

// An online crash sends info 2, goes to the online result as a loss, and counts both the loss and
// the accident.
TEST_F(Failures, OnlineFailuresTellTheOpponentAndSettleTheRound) {
    map.g_bOnlineMode = true;
    PlaceAtLateral(30.0f, map.player.m_cy);
    game.UpdateDriving(0.001f);
    EXPECT_EQ(2, game.g_iInfoToSend);
    EXPECT_EQ(GameMode::OnlineResult, game.g_iGameMode);
    EXPECT_FALSE(game.result.bWon);
    EXPECT_EQ(1, g_Profile.iLose);
    EXPECT_EQ(1, g_Profile.iAccidentNo);
}

// Offline, the goal goes to mission success and counts a clear. Online, it sends info 1, goes to
// the online result, and counts a win instead.
TEST_F(DrivingController, ReachingTheGoalSettlesTheRoundOfflineOrOnline) {
    struct {
        bool online;
        int mode, infoToSend, clears, wins;
    } cases[] = {{false, GameMode::MissionSuccess, 0, 1, 0},
                 {true, GameMode::OnlineResult, 1, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.online ? "online" : "offline");
        g_Profile = PlayerProfile();
        g_Profile.soundDisabled = true;
        game.g_iGameMode = GameMode::Driving;
        game.g_iInfoToSend = 0;
        d.StartRound(MissionType::Speed);
        map.g_bOnlineMode = c.online;
        // The goal line drawn across the car's lane.
        map.checkpoint.rec.Set(map.player.m_cx, map.player.m_cy, 10.0f, 2.0f);
        map.checkpoint.bVisible = true;
        game.UpdateDriving(0.001f);
        EXPECT_EQ(c.mode, game.g_iGameMode);
        EXPECT_EQ(c.infoToSend, game.g_iInfoToSend);
        EXPECT_EQ(c.clears, g_Profile.iMissionsClearCount);
        EXPECT_EQ(c.wins, g_Profile.iWin);
    }
}

TEST_F(DrivingController, MenuPausesOnlyOfflineAndMirrorsMoveOnlyFromTheCockpit) {
    // Offline the pause takes the frame: nothing else is judged.
    PlaceAtLateral(30.0f, map.player.m_cy);
    d.Click(DrivingGame::kMenu);
    game.UpdateDriving(0.001f);
    EXPECT_EQ(GameMode::Paused, game.g_iGameMode);
    EXPECT_EQ(0, g_Profile.iAccidentNo);

    // Online the tap is swallowed.
    game.g_iGameMode = GameMode::Countdown;
    map.g_bOnlineMode = true;
    d.Click(DrivingGame::kMenu);
    game.UpdateDriving(0.001f);
    EXPECT_EQ(GameMode::Countdown, game.g_iGameMode);
    EXPECT_FALSE(d.Button(DrivingGame::kMenu).bClicked);

    // The mirrors toggle only in camera mode 4, but the click is consumed in every mode.
    struct {
        int camera;
        bool toggles;
    } cases[] = {{2, false}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << c.camera);
        game.g_iCameraMode = c.camera;
        // All mirrors start off in every case, so true means the frame toggled them.
        map.g_bMirrorBack = map.g_bMirrorLeft = map.g_bMirrorRight = false;
        d.Click(DrivingGame::kMirrorBack);
        d.Click(DrivingGame::kMirrorLeft);
        d.Click(DrivingGame::kMirrorRight);
        game.UpdateDriving(0.001f);
        EXPECT_EQ(c.toggles, map.g_bMirrorBack);
        EXPECT_EQ(c.toggles, map.g_bMirrorLeft);
        EXPECT_EQ(c.toggles, map.g_bMirrorRight);
        EXPECT_FALSE(d.Button(DrivingGame::kMirrorBack).bClicked);
    }
}

// A car is kept when owned or rented for a positive amount; a rent of -3 does not count. Cars 28
// and 29, and -1, fall back to car 0 even when marked owned and rented. The fallback sets both the
// selected car mode and the player's type.
TEST(ValidateSelectedCar, ACarThePlayerMayNotDriveFallsBackToCarZero) {
    DrivingGame d;
    struct {
        int car;
        bool owned;
        int rent;
        int selected;
    } cases[] = {
        {0, false, 0, 0},   {5, true, 0, 5},      {5, false, 0, 0},   {15, true, 0, 15},
        {20, false, 0, 0},  {20, false, 100, 20}, {27, false, -3, 0}, {28, true, 100, 0},
        {29, true, 100, 0}, {-1, true, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "car " << c.car);
        // Only indices within kProfileCarSlots write the profile, so out-of-range cars touch only
        // the selection.
        if (c.car >= 0 && c.car < kProfileCarSlots) {
            g_Profile.bHasCar[c.car] = c.owned;
            g_Profile.iCarRent[c.car] = c.rent;
        }
        d.map.g_iCarMode = c.car;
        d.game.ValidateSelectedCar();
        EXPECT_EQ(c.selected, d.map.g_iCarMode);
        EXPECT_EQ(c.selected, d.map.player.m_type);
    }
}

}  // namespace
