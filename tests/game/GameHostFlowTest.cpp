/*
 * Runs the whole game inside HostedGame, which opens a host of a chosen pixel size and steps
 * frames on a virtual clock of 1/60 s each. The tests feed it input either as parsed InputScript
 * text, one timed event per line, or as direct touch sets and taps. They then check the modes and
 * button latches that result, when screenshots are taken, the key hook, and reopening the host
 * after Close.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/GameSetup.h"

namespace {

namespace fs = std::filesystem;

// A parse error fails the test through the EXPECT, but the script is still returned, so the caller
// goes on with whatever was read.
InputScript Script(const char* text) {
    InputScript script;
    EXPECT_EQ(script.Parse(text, "test"), 0);
    return script;
}

TEST(GameHostFlowTest, StartUpEndsInTheMainMenuOnTheHostsScreen) {
    HostedGame g;
    // 1024 by 768 is 4:3, for which the wheel zoom is expected to be 0.9.
    ASSERT_TRUE(g.Open(1024, 768));
    CGame& game = g.Game();
    EXPECT_EQ(game.g_iSW, 1024);
    EXPECT_EQ(game.g_iSH, 768);
    EXPECT_FLOAT_EQ(game.g_fWheelZoom, 0.9f) << "4:3 is a pad";
    EXPECT_EQ(game.g_iGameMode, GameMode::MainMenu);
    g.Frames(30);
    EXPECT_EQ(g.host.FrameCount(), 30);
    EXPECT_NEAR(game.g_fAppTime, 0.5f, 1e-4) << "a virtual 1/60 s per frame";
    EXPECT_NEAR(g.host.Time(), 0.5, 1e-9);
    EXPECT_EQ(game.g_iGameMode, GameMode::MainMenu);
}

TEST(GameHostFlowTest, TheTabBarMovesBetweenTheFourMenuModes) {
    HostedGame g;
    ASSERT_TRUE(g.Open(1334, 750));
    CGame& game = g.Game();
    // Tab centres in pixels: logical x 50, 150, 250, 350 at y SH - 24.
    const InputScript script = Script(
        "0.2 touch began 250 708\n0.25 touch ended 250 708\n"  // Cargo
        "0.5 touch began 417 708\n0.55 touch ended 417 708\n"  // Store
        "0.8 touch began 584 708\n0.85 touch ended 584 708\n"  // Options
        "1.1 touch began 83 708\n1.15 touch ended 83 708\n");  // MenuMain
    // The script's x values are the logical tab centres times 1334/800: 150 gives 250, 250 gives
    // 417, 350 gives 584 and 50 gives 83.
    g.host.PlayScript(&script);
    const struct {
        double until;
        int mode;
    } steps[] = {{0.4, GameMode::Cargo},
                 {0.7, GameMode::Store},
                 {1.0, GameMode::Options},
                 {1.3, GameMode::MainMenu}};
    // The host is stepped until each time, so each tap from the script, made at 0.2, 0.5, 0.8 and
    // 1.1 s, has been taken before its check. The last mode before MainMenu is Options.
    for (const auto& step : steps) {
        while (g.host.Time() < step.until) {
            g.host.StepFrame();
        }
        EXPECT_EQ(game.g_iGameMode, step.mode) << step.until;
    }
    EXPECT_EQ(game.g_iLastGameMode, GameMode::Options);
}

TEST(GameHostFlowTest, StageStartOpensMissionSelectWhereRaceAndBackLatchByTheTouchRules) {
    HostedGame g;
    ASSERT_TRUE(g.Open(1334, 750));
    CGame& game = g.Game();
    g.Tap(game.g_spStageStartIdx);
    g.Frames(1);
    ASSERT_EQ(game.g_iGameMode, GameMode::MissionSelect);

    // Race is x 708..828, y 366..462 logical; 1334 / 800 pixels a unit.
    const double k = 1334.0 / 800.0;
    SpriteButton& race = g_SpriteButtons.buttons[game.g_spRaceIdx];
    SpriteButton& back = g_SpriteButtons.buttons[game.g_spBackToMenuIdx];
    struct Case {
        const char* name;
        double beginX, endX;
        bool clicked;
    };
    const Case cases[] = {
        {"tap", 768, 768, true},
        {"slid off and lifted far away", 768, 600, false},
        {"slid onto it from outside", 650, 760, true},
    };
    // Touches are fed straight to the host as began, moved, ended. A touch that ends on Race
    // clicks it even if it began outside, while one that left Race and lifted elsewhere does not.
    // The latch is cleared after each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchSet t0, t1;
        t0.add(c.beginX * k, 414 * k);
        t1.add(c.endX * k, 414 * k);
        g.host.Touches(ScriptEvent::Kind::TouchBegan, t0);
        g.host.Touches(ScriptEvent::Kind::TouchMoved, t1);
        g.host.Touches(ScriptEvent::Kind::TouchEnded, t1);
        EXPECT_EQ(race.bClicked, c.clicked);
        race.bClicked = false;
    }
    EXPECT_FALSE(back.bClicked);

    // BackToMenu: a cancelled touch latches nothing; a tap goes back.
    TouchSet t;
    // Logical x 32 lies on BackToMenu. A cancelled touch leaves it unpressed and unclicked and
    // clears the touch count, while a began and ended pair clicks it.
    t.add(32 * k, 414 * k);
    g.host.Touches(ScriptEvent::Kind::TouchBegan, t);
    g.host.Touches(ScriptEvent::Kind::TouchCancelled, t);
    EXPECT_FALSE(back.bClicked);
    EXPECT_FALSE(back.bPressed);
    EXPECT_EQ(g_SpriteButtons.touchCount, 0);
    g.host.Touches(ScriptEvent::Kind::TouchBegan, t);
    g.host.Touches(ScriptEvent::Kind::TouchEnded, t);
    EXPECT_TRUE(back.bClicked);
}

// A per-process directory keeps runs apart. The shot at 0.5 s is taken after frame 30 has
// finished, so 31 frames have run when the file is checked.
TEST(GameHostFlowTest, ScriptShotsAreTakenAfterTheirFrame) {
    HostedGame g;
    ASSERT_TRUE(g.Open(1334, 750));
    const fs::path dir =
        fs::temp_directory_path() / ("velkurano-shots-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string text = "0.5 shot " + (dir / "menu.png").string() + "\n";
    const InputScript script = Script(text.c_str());
    g.Play(script);
    EXPECT_TRUE(fs::exists(dir / "menu.png"));
    EXPECT_EQ(g.host.FrameCount(), 31);
    fs::remove_all(dir);
}

TEST(GameHostFlowTest, KeysGoToTheHook) {
    HostedGame g;
    ASSERT_TRUE(g.Open(960, 640));
    struct Seen {
        std::string keys;
    } seen;
    // The hook receives the key name, the down flag and the user pointer. The lambda adds a sign
    // and the name, so two events at the same 0.2 s still arrive in script order.
    g.host.SetKeyHook(
        [](const char* key, bool down, void* user) {
            static_cast<Seen*>(user)->keys += std::string(down ? "+" : "-") + key;
        },
        &seen);
    const InputScript script = Script("0.1 key down Up\n0.2 key up Up\n0.2 key down Left\n");
    g.Play(script);
    EXPECT_EQ(seen.keys, "+Up-Up+Left");
}

// After Close, opening with new options starts over: the ad balloon spot is back at index 43, and
// two frames leave no OpenGL error.
TEST(GameHostFlowTest, AnotherGameCanStartAfterTheFirstCloses) {
    HostedGame g;
    ASSERT_TRUE(g.Open(1334, 750));
    g.Frames(2);
    g.host.Close();
    EXPECT_FALSE(g.host.IsOpen());
    GameHostOptions options;
    options.width = 960;
    options.height = 640;
    ASSERT_TRUE(g.host.Open(options));
    EXPECT_EQ(g.Game().g_spAdBalloonIdx, 43) << "the control table starts empty again";
    g.Frames(2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
