// The whole program with the overlay: keys go to an open panel and not to
// the game, the panel is drawn over the frame, and the game has its keys
// back once the panel closes.
#include <gtest/gtest.h>

#include <memory>

#include "services/Overlay.h"
#include "tests/support/AppSetup.h"

namespace {

// Headless, with the sign-in panel open at start and no house ads.
Settings AskingToSignIn(const std::string& dataDir, const std::string& alias) {
    Settings settings;
    settings.headless = true;
    settings.dataDir = dataDir;
    settings.locale = "en_US";
    settings.alias = alias;
    settings.signInAsks = true;
    settings.adFill = false;
    return settings;
}

// The program started with the sign-in panel on screen.
class OverlayInput : public ::testing::Test {
protected:
    void Start(const std::string& alias) {
        app = std::make_unique<Application>(AskingToSignIn(dir.path, alias));
        ASSERT_TRUE(app->Start());
        for (int i = 0; i < 5; ++i) {
            app->Step();
        }
        ASSERT_TRUE(app->Controller().services.overlay->IsOpen());
    }

    GameTestEnvironment env;
    TempDataDir dir;
    std::unique_ptr<Application> app;
};

TEST_F(OverlayInput, KeysAnswerTheSignInPanelBeforeTheGameSeesThem) {
    ASSERT_NO_FATAL_FAILURE(Start("Keyboard Player"));
    velkuranoViewController& c = app->Controller();
    Overlay& overlay = *c.services.overlay;
    EXPECT_EQ("Game network", overlay.Current()->title);

    // Right moves the focus inside the panel; no tilt reaches the game.
    app->Host().Key("Right", true);
    app->Step();
    EXPECT_EQ(0.0f, c.mygame.g_fAccelerometer);
    app->Host().Key("Right", false);
    EXPECT_EQ(0, overlay.Focus()) << "from Sign in round to Not now";
    app->Host().Key("Left", true);
    app->Host().Key("Left", false);
    app->Host().Key("Return", true);
    app->Host().Key("Return", false);
    for (int i = 0; i < 3; ++i) {
        app->Step();
    }
    EXPECT_FALSE(overlay.IsOpen());
    EXPECT_TRUE(c.isSignedIn());
    EXPECT_STREQ("Keyboard Player", c.mygame.map.player.cName);
    EXPECT_EQ(0, app->Finish());
}

// A script's finger on the panel presses its button and never reaches the
// game's controls beneath.
TEST_F(OverlayInput, ScriptedTouchesPressThePanelsButtons) {
    ASSERT_NO_FATAL_FAILURE(Start("Touch Player"));
    velkuranoViewController& c = app->Controller();
    Overlay& overlay = *c.services.overlay;
    const OverlayPanel& panel = *overlay.Current();
    int signIn = -1;
    for (size_t b = 0; b < panel.buttons.size(); ++b) {
        if (panel.buttons[b].title == "Sign in") {
            signIn = static_cast<int>(b);
        }
    }
    ASSERT_GE(signIn, 0);
    const CGame& game = c.mygame;
    const std::vector<Overlay::Box> boxes = overlay.ButtonBoxes(game.g_fSW, game.g_fSH);
    const double scale = app->Host().View().getFramebufferWidth() / 800.0;
    TouchSet touch;
    touch.add((boxes[signIn].x + boxes[signIn].w / 2) * scale,
              (boxes[signIn].y + boxes[signIn].h / 2) * scale);
    app->Host().Touches(ScriptEvent::Kind::TouchBegan, touch);
    app->Step();
    for (const SpriteButton& b : g_SpriteButtons.buttons) {
        EXPECT_FALSE(b.bPressed);
    }
    app->Host().Touches(ScriptEvent::Kind::TouchEnded, touch);
    for (int i = 0; i < 3; ++i) {
        app->Step();
    }
    EXPECT_FALSE(overlay.IsOpen());
    EXPECT_TRUE(c.isSignedIn());
    EXPECT_STREQ("Touch Player", game.map.player.cName);
    EXPECT_EQ(0, app->Finish());
}

}  // namespace
