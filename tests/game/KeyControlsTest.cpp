// The keyboard on the real game, as a player uses it: the pedal keys in each
// control layout, the pause key and Escape on a dialog.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/world/PlayerProfile.h"
#include "tests/support/AppSetup.h"

namespace {

// The program on a small screen (the frames are drawn), with a SPEED round
// to drive.
struct KeyRun {
    TempDataDir data;
    AppRun run;
    GameHost* host = nullptr;

    bool Start() {
        if (!run.Start(data.path, 640, 384)) {
            return false;
        }
        host = &run.app->Host();
        return true;
    }
    CGame& Game() { return run.Game(); }
    // Straight to driving, past the countdown (which lays out the controls).
    void StartRound(bool wheel, bool leftWheel) {
        g_Profile.bAccelDisabled = wheel;
        g_Profile.bLeftWheel = leftWheel;
        CGame& game = Game();
        game.map.g_iMissionType = MissionType::Speed;
        game.map.StartRound();
        game.result.Reset();
        game.SetGameMode(GameMode::Countdown);
        game.SetGameMode(GameMode::Driving);
        run.Frames(2);
    }
    // A key tapped, and the frame that reads the click it left.
    void Tap(const char* key) {
        host->Key(key, true);
        run.Frames(1);
        host->Key(key, false);
        run.Frames(2);
    }
    const SpriteButton& Button(int index) const { return g_SpriteButtons.buttons[index]; }
};

}  // namespace

// Up held and Down tapped: the brake comes and goes, the accelerator stays
// down and the car goes on gaining speed, in every layout of the pedals
// (the brake's centre lies inside the accelerator's grown box in both wheel
// layouts).
TEST(KeyControls, TappingTheBrakeKeyLeavesTheHeldAcceleratorDown) {
    struct Layout {
        const char* name;
        bool wheel;
        bool leftWheel;
    };
    const Layout layouts[] = {
        {"wheel on the right", true, false},
        {"wheel on the left", true, true},
        {"tilt", false, false},
    };
    KeyRun k;
    ASSERT_TRUE(k.Start());
    CGame& game = k.Game();
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        k.StartRound(layout.wheel, layout.leftWheel);
        ASSERT_EQ(GameMode::Driving, game.g_iGameMode);
        const SpriteButton& accel = k.Button(game.g_spAccelIdx);
        const SpriteButton& brake = k.Button(game.g_spBrakeIdx);
        k.host->Key("Up", true);
        k.run.Frames(30);
        k.host->Key("Down", true);
        k.run.Frames(3);
        EXPECT_TRUE(accel.bPressed);
        EXPECT_TRUE(brake.bPressed);
        k.host->Key("Down", false);
        k.run.Frames(1);
        EXPECT_TRUE(accel.bPressed);
        EXPECT_FALSE(brake.bPressed);
        const float speedAfterTap = game.map.g_fSpeed;
        k.run.Frames(60);
        EXPECT_TRUE(accel.bPressed);
        EXPECT_GT(game.map.g_fSpeed, speedAfterTap + 1.0f);
        k.host->Key("Up", false);
        k.run.Frames(1);
        EXPECT_FALSE(accel.bPressed);
        EXPECT_EQ(0, g_SpriteButtons.touchCount);
    }
    EXPECT_EQ(0, k.run.Finish());
}

// P pauses a round and P resumes it, as the pause screen's Race does; Escape
// on the pause screen leaves the round as its back button does.
TEST(KeyControls, PPausesAndResumesARound) {
    KeyRun k;
    ASSERT_TRUE(k.Start());
    CGame& game = k.Game();
    k.StartRound(true, false);
    ASSERT_EQ(GameMode::Driving, game.g_iGameMode);
    const struct {
        const char* key;
        int mode;
    } steps[] = {
        {"P", GameMode::Paused},
        {"P", GameMode::Driving},
        {"P", GameMode::Paused},
        {"Escape", GameMode::MissionSelect},
    };
    for (const auto& step : steps) {
        k.Tap(step.key);
        ASSERT_EQ(step.mode, game.g_iGameMode) << step.key;
    }
    EXPECT_EQ(0, k.run.Finish());
}

// A pedal key held through the pause screen (which hides the pedals) still
// holds its pedal when the round resumes, whichever key paused and resumed
// it; played by a script, as a player holding the key would.
TEST(KeyControls, APedalKeyHeldThroughThePauseHoldsItsPedalOnResume) {
    const struct {
        const char* name;
        const char* pedalKey;
        const char* pauseKey;
        bool accel;
    } cases[] = {
        {"Up held, P and P", "Up", "P", true},
        {"W held, Escape and P", "W", "Escape", true},
        {"Down held, P and P", "Down", "P", false},
    };
    KeyRun k;
    ASSERT_TRUE(k.Start());
    CGame& game = k.Game();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        k.StartRound(true, false);
        ASSERT_EQ(GameMode::Driving, game.g_iGameMode);
        const SpriteButton& pedal = k.Button(c.accel ? game.g_spAccelIdx : game.g_spBrakeIdx);
        const double t = k.host->Time();
        char text[512];
        snprintf(text, sizeof text,
                 "%.3f key down %s\n%.3f key down %s\n%.3f key up %s\n"
                 "%.3f key down P\n%.3f key up P\n",
                 t + 0.1, c.pedalKey, t + 0.5, c.pauseKey, t + 0.55, c.pauseKey, t + 1.5, t + 1.55);
        InputScript script;
        ASSERT_EQ(0, script.Parse(text, "pause.script"));
        k.host->PlayScript(&script);
        k.run.Frames(45);
        ASSERT_EQ(GameMode::Paused, game.g_iGameMode);
        EXPECT_FALSE(pedal.bPressed);
        k.run.Frames(60);
        ASSERT_EQ(GameMode::Driving, game.g_iGameMode);
        EXPECT_TRUE(pedal.bPressed);
        if (c.accel) {
            const float speed = game.map.g_fSpeed;
            k.run.Frames(60);
            EXPECT_GT(game.map.g_fSpeed, speed + 1.0f);
        }
        k.host->PlayScript(nullptr);
        k.host->Key(c.pedalKey, false);
        k.run.Frames(1);
        EXPECT_FALSE(pedal.bPressed);
        EXPECT_EQ(0, g_SpriteButtons.touchCount);
    }
    EXPECT_EQ(0, k.run.Finish());
}

// Escape closes a dialog as Cancel does: a question and a notice alike go
// back to the garage, with nothing bought.
TEST(KeyControls, EscapeClosesAQuestionOrANotice) {
    KeyRun k;
    ASSERT_TRUE(k.Start());
    CGame& game = k.Game();
    const int coins = g_Profile.iCoin;
    const struct {
        const char* name;
        bool question;
        int kind;
        int info1;
    } dialogs[] = {
        {"question: buy", true, 0, 1},
        {"notice: no more upgrades", false, 1, -1},
        {"notice: driver level too low", false, 2, -1},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        game.SetGameMode(GameMode::Cargo);
        k.run.Frames(2);
        game.OpenDialog(d.question, d.kind, d.info1, -1);
        k.run.Frames(20);  // its buttons come up after 0.2 s
        ASSERT_EQ(GameMode::Dialog, game.g_iGameMode);
        k.Tap("Escape");
        EXPECT_EQ(GameMode::Cargo, game.g_iGameMode);
    }
    EXPECT_EQ(coins, g_Profile.iCoin);
    EXPECT_FALSE(g_Profile.bHasCar[1]);
    EXPECT_EQ(0, k.run.Finish());
}
