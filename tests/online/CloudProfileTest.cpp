// The profile's cloud copy on the online server, as two machines of one
// player see it.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/world/PlayerProfile.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/AppSetup.h"

namespace {

Settings OnServer(const RedisServer& server, const std::string& dataDir, const std::string& id) {
    Settings settings;
    settings.headless = true;
    settings.width = 640;
    settings.height = 384;
    settings.locale = "en_US";
    settings.dataDir = dataDir;
    settings.serverAddress = "redis://127.0.0.1:" + std::to_string(server.port());
    settings.cloudId = id;
    return settings;
}

// Steps the program until `done` or `frames` have run.
template <typename Done>
bool StepUntil(Application& app, Done done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) {
        app.Step();
    }
    return done();
}

}  // namespace

TEST(CloudProfile, AnotherMachineWithTheSameCloudIdStartsWithThePlayedProfile) {
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    const std::string id = "0123456789abcdef0123456789abcdef";
    TempDataDir first;
    {
        // Each run starts from a fresh process state, as a new program would.
        GameTestEnvironment env;
        Application app(OnServer(server, first.path, id));
        ASSERT_TRUE(app.Start());
        CGame& game = app.Controller().mygame;
        ASSERT_TRUE(StepUntil(app, [&] { return game.g_iGameMode == GameMode::MainMenu; }));
        g_Profile.iCoin = 4321;
        g_Profile.iDriverExp = 250;
        game.g_bNeedBackUp = true;
        StepUntil(
            app, [&] { return !game.g_bNeedBackUp; }, 60);
        ASSERT_FALSE(game.g_bNeedBackUp);
        EXPECT_EQ(0, app.Finish());
    }

    // A fresh machine of the same player: its empty profile takes the copy.
    TempDataDir second;
    {
        GameTestEnvironment env;
        Application app(OnServer(server, second.path, id));
        ASSERT_TRUE(app.Start());
        EXPECT_TRUE(StepUntil(app, [] { return g_Profile.iCoin == 4321; })) << g_Profile.iCoin;
        EXPECT_EQ(250, g_Profile.iDriverExp);
        EXPECT_EQ(0, app.Finish());
    }

    // Another player (an id made for this data directory) has a copy of its
    // own and keeps its fresh profile.
    TempDataDir other;
    {
        GameTestEnvironment env;
        Application app(OnServer(server, other.path, ""));
        ASSERT_TRUE(app.Start());
        StepUntil(
            app, [] { return false; }, 120);
        EXPECT_NE(4321, g_Profile.iCoin);
        EXPECT_EQ(0, app.Finish());
        std::ifstream kept(other.path + "/cloud-id");
        std::string made;
        ASSERT_TRUE(std::getline(kept, made));
        EXPECT_EQ(32u, made.size());
        EXPECT_NE(id, made);
    }
}
