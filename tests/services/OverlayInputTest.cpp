// The whole program with the overlay: keys go to an open panel and not to
// the game, the panel is drawn over the frame, and the game has its keys
// back once the panel closes.
#include <gtest/gtest.h>

#include "platform/Overlay.h"
#include "tests/support/AppSetup.h"

namespace {

TEST(OverlayInput, KeysAnswerTheSignInPanelBeforeTheGameSeesThem) {
    GameTestEnvironment env;
    TempDataDir dir;
    Settings settings;
    settings.headless = true;
    settings.dataDir = dir.path;
    settings.locale = "en_US";
    settings.alias = "Keyboard Player";
    settings.signInAsks = true;
    settings.adFill = false;
    Application app(settings);
    ASSERT_TRUE(app.Start());
    velkuranoViewController& c = app.Controller();
    Overlay& overlay = *c.services.overlay;
    for (int i = 0; i < 5; ++i) {
        app.Step();
    }
    ASSERT_TRUE(overlay.IsOpen());
    EXPECT_EQ("Game network", overlay.Current()->title);

    // Right moves the focus inside the panel; no tilt reaches the game.
    app.Host().Key("Right", true);
    app.Step();
    EXPECT_EQ(0.0f, c.mygame.g_fAccelerometer);
    app.Host().Key("Right", false);
    EXPECT_EQ(0, overlay.Focus()) << "from Sign in round to Not now";
    app.Host().Key("Left", true);
    app.Host().Key("Left", false);
    app.Host().Key("Return", true);
    app.Host().Key("Return", false);
    for (int i = 0; i < 3; ++i) {
        app.Step();
    }
    EXPECT_FALSE(overlay.IsOpen());
    EXPECT_TRUE(c.isSignedIn());
    EXPECT_STREQ("Keyboard Player", c.mygame.map.player.cName);
    EXPECT_EQ(0, app.Finish());
}

}  // namespace
