// The name opponents see: the one the player chose, or a neutral one made
// from the player id, never the login name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "services/PlayerIdentity.h"
#include "tests/support/AppSetup.h"

TEST(PlayerAlias, WithoutAChosenAliasTheNameIsNeutral) {
    const struct {
        const char* name;
        const char* alias;
        const char* shown;
    } cases[] = {
        {"none chosen", "", "Player beef"},
        {"one chosen", "Ann", "Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataDir data;
        std::ofstream(data.path + "/player-id") << "L:00000000deadbeef\n";
        GameTestEnvironment env;
        Settings settings;
        settings.headless = true;
        settings.width = 640;
        settings.height = 384;
        settings.locale = "en_US";
        settings.dataDir = data.path;
        settings.alias = c.alias;
        Application app(settings);
        ASSERT_TRUE(app.Start());
        GameNetworkService& network = *app.Controller().services.gameNetwork;
        for (int i = 0; i < 600 && !network.isSignedIn(); ++i) {
            app.Step();
        }
        ASSERT_TRUE(network.isSignedIn());
        // What the "P" message sends and the result screen shows.
        EXPECT_EQ(c.shown, network.alias());
        EXPECT_STREQ(c.shown, app.Controller().mygame.map.player.cName);
        EXPECT_EQ(0, app.Finish());
    }
}

TEST(PlayerAlias, TheDefaultShowsTheIdsLastFourCharacters) {
    EXPECT_EQ("Player 3fa9", DefaultAlias("L:0123456789ab3fa9"));
    EXPECT_EQ("Player 7:x1", DefaultAlias("L:7:x1"));
    EXPECT_EQ("Player ab", DefaultAlias("ab"));
}
