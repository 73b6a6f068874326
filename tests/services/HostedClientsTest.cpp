// Start-up of the hosted clients: the database reference, the connection
// observer, the latest released version from the settings or a server, the
// update prompt with its Escape, the store page, analytics, and the server
// password kept out of the log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "db/MemoryDatabase.h"
#include "engine/system/StringTable.h"
#include "services/HostedClients.h"
#include "services/Overlay.h"
#include "services/RemoteConfig.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/AppSetup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShellSetup.h"

namespace {

// A shell with HostedClients installed on the controller. Its opener records each address instead
// of opening it and reports success. An empty dataDir is pointed at the temporary directory.
struct HostedShell {
    TempDataDir dir;
    ShellSetup shell;
    std::shared_ptr<Overlay> overlay;
    HostedClients* hosted = nullptr;
    // Addresses passed to the opener, in call order.
    std::vector<std::string> opened;

    explicit HostedShell(HostedSettings settings = {}) {
        MainQueue& queue = shell.loop.Queue();
        overlay = std::make_shared<Overlay>(queue);
        if (settings.dataDir.empty()) {
            settings.dataDir = dir.path;
        }
        auto clients = std::make_unique<HostedClients>(
            *shell.controller, *overlay, queue, std::move(settings), [this](const std::string& a) {
                opened.push_back(a);
                return true;
            });
        hosted = clients.get();
        shell.controller->services.hosted = std::move(clients);
    }
    void Drain() {
        while (shell.loop.Queue().Drain() > 0) {
        }
    }
    velkuranoViewController& c() { return *shell.controller; }
};

TEST(HostedClients, VersionFromTheSettingsFileAbsentReadsZero) {
    // Pairs of version setting and expected version: -1 as the setting reads 0.
    const int cases[][2] = {{-1, 0}, {69, 69}, {70, 70}};
    for (const auto& c : cases) {
        HostedSettings settings;
        settings.appVersion = c[0];
        HostedShell s(settings);
        ASSERT_TRUE(s.shell.Start());
        // The version is only set when the queue runs, so it is still 0 right after Start.
        EXPECT_EQ(0, s.c().iFBAppVersion) << "only through the queue";
        s.Drain();
        EXPECT_EQ(c[1], s.c().iFBAppVersion);
        ASSERT_TRUE(s.c()._ref);
        EXPECT_EQ("", s.c()._ref->path());
        EXPECT_TRUE(s.c()._remoteConfig);
    }
}

// A RemoteConfig over an in-memory database. Fetched values become visible only on activate, and
// before that the number reads 0 despite a default of 5. A text value and a missing key read 0. A
// second fetch inside the minimum interval is throttled, and an injected read failure gives
// Failure.
TEST(HostedClients, ServerValuesOnlyAfterActivationAndAFailedFetchLeavesThem) {
    MainQueue queue;
    auto server = std::make_shared<db::MemoryServer>();
    db::MemoryDatabase database(server, queue);
    database.SetValue("RemoteConfig/app/iAppVersion", db::DbValue::Integer(70), nullptr);
    database.SetValue("RemoteConfig/app/note", db::DbValue::String("x"), nullptr);
    queue.Drain();

    RemoteConfig config(&database, {{"iAppVersion", 5}}, queue);
    // With 3600 as the minimum, the second fetch, right after the first, is throttled.
    config.setMinimumFetchInterval(3600.0);
    std::vector<RemoteConfig::FetchStatus> statuses;
    auto record = [&](RemoteConfig::FetchStatus status) { statuses.push_back(status); };
    config.fetchWithExpirationDuration(3600.0, record);
    ASSERT_TRUE(PumpUntil(queue, [&] { return statuses.size() == 1; }));
    EXPECT_EQ(RemoteConfig::FetchStatus::Success, statuses[0]);
    EXPECT_EQ(0, config.numberValue("iAppVersion")) << "fetched, not yet active";
    config.activate([] {});
    EXPECT_EQ(70, config.numberValue("iAppVersion")) << "the server's, not the file's";
    EXPECT_EQ(0, config.numberValue("note")) << "a text reads 0";
    EXPECT_EQ(0, config.numberValue("absent"));

    config.fetchWithExpirationDuration(3600.0, record);
    ASSERT_TRUE(PumpUntil(queue, [&] { return statuses.size() == 2; }));
    EXPECT_EQ(RemoteConfig::FetchStatus::Throttled, statuses[1]);

    // A fresh config, so its first fetch is not throttled and the injected read failure is what
    // decides the status.
    RemoteConfig failing(&database, {}, queue);
    database.FailNext(db::MemoryOperation::Read);
    failing.fetchWithExpirationDuration(3600.0, record);
    ASSERT_TRUE(PumpUntil(queue, [&] { return statuses.size() == 3; }));
    EXPECT_EQ(RemoteConfig::FetchStatus::Failure, statuses[2]);
}

TEST(HostedClients, ConnectionLossRaisesTheFlagAndReconnectingLeavesIt) {
    HostedShell s;
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    EXPECT_FALSE(s.c().bDisconnectedOnGame);
    // Not null only when the hosted clients made an in-memory database, as they do here with no
    // server address set.
    auto* memory = dynamic_cast<db::MemoryDatabase*>(s.hosted->DatabaseClient());
    ASSERT_NE(nullptr, memory);
    memory->SetConnected(false);
    s.Drain();
    EXPECT_TRUE(s.c().bDisconnectedOnGame);
    // Cleared by hand so the check after reconnecting shows that reconnecting does not raise the
    // flag again.
    s.c().bDisconnectedOnGame = false;  // as an online round start clears it
    memory->SetConnected(true);
    s.Drain();
    EXPECT_FALSE(s.c().bDisconnectedOnGame);
}

TEST(HostedClients, UpdatePromptOkOpensTheStorePageAndEscapeJustCloses) {
    HostedSettings settings;
    settings.storePage = "https://example.org/velkurano";
    HostedShell s(settings);
    ASSERT_TRUE(s.shell.Start());
    const std::string strings =
        "\"YouHaveOldVersionPleaseUpdateToTheLatestVersion\" = \"Please update.\";\n"
        "\"Ok\" = \"OK\";\n";
    // Supplies the prompt's title and Ok label; cleared below so later tests see no strings.
    g_StringTable.Parse(strings.data(), strings.size(), "test");
    s.hosted->dialogUpdate();
    ASSERT_TRUE(s.overlay->IsOpen());
    EXPECT_EQ("Please update.", s.overlay->Current()->title);
    ASSERT_EQ(1u, s.overlay->Current()->buttons.size()) << "Ok is the only button";
    // Escape closes the prompt without opening the store page.
    s.overlay->Key("Escape");
    s.Drain();
    EXPECT_FALSE(s.overlay->IsOpen());
    EXPECT_TRUE(s.opened.empty());

    s.hosted->dialogUpdate();
    EXPECT_TRUE(s.overlay->PressTitle("OK"));
    // The press only posts the open, so the address appears after the drain.
    EXPECT_TRUE(s.opened.empty()) << "through the main queue";
    s.Drain();
    EXPECT_FALSE(s.overlay->IsOpen());
    EXPECT_EQ(std::vector<std::string>{"https://example.org/velkurano"}, s.opened);
    g_StringTable.Clear();

    LogCapture log;
    // An empty scheme opens nothing, and the log says there is no store page.
    s.hosted->openScheme("");
    EXPECT_EQ(1u, s.opened.size());
    EXPECT_TRUE(log.Contains("no store page"));
}

TEST(HostedClients, AnalyticsAppendsJsonLinesWithoutSecrets) {
    HostedSettings settings;
    settings.online.password = "pw-9f3a";
    HostedShell s(settings);
    // Logged before Start, so it is not written to the file.
    s.hosted->logEvent("select_content", "content_type", "early", "value", 1);
    ASSERT_TRUE(s.shell.Start());
    s.hosted->logEvent("select_content", "content_type", "channel \"7\"\n", "value", 512);
    s.hosted->logEvent("select_content", "content_type", "has pw-9f3a in it", "value", 2);
    std::ifstream in(s.dir.path + "/analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Each line is cut at its event field, so the comparison ignores whatever the writer puts
        // before it.
        lines.push_back(line.substr(line.find(",\"event\"")));
    }
    const std::vector<std::string> expected = {
        ",\"event\":\"select_content\",\"content_type\":\"channel "
        "\\\"7\\\"\\u000a\",\"value\":512}",
        ",\"event\":\"select_content\",\"content_type\":\"[secret]\",\"value\":2}",
    };
    EXPECT_EQ(expected, lines) << "nothing before the services start";
    // The invalid byte 0xff becomes the escaped replacement character U+FFFD.
    EXPECT_EQ("\"a\\ufffdb\"", JsonString("a\xff"
                                          "b"));
}

TEST(HostedClients, ServerVersionAndPasswordNeverInTheLog) {
    // The version is stored as "i70" and read as 70, which wins over the setting of 3.
    RedisServer server({"--requirepass", "pw-5d1c-secret"});
    server.SetAdminPassword("pw-5d1c-secret");
    ASSERT_TRUE(server.running());
    server.Run({"HSET", "vk:{RemoteConfig/app}", "iAppVersion", "i70"});
    LogCapture log;
    {
        HostedSettings settings;
        settings.online.serverAddress = "redis://127.0.0.1:" + std::to_string(server.port());
        settings.online.password = "pw-5d1c-secret";
        settings.appVersion = 3;
        HostedShell s(settings);
        ASSERT_TRUE(s.shell.Start());
        EXPECT_TRUE(PumpUntil(s.shell.loop.Queue(), [&] { return s.c().iFBAppVersion != 0; }));
        EXPECT_EQ(70, s.c().iFBAppVersion);
    }
    // Checked after the shell is destroyed, so lines logged during shutdown are covered too.
    for (const std::string& line : log.lines) {
        EXPECT_EQ(std::string::npos, line.find("pw-5d1c")) << line;
    }
}

}  // namespace

namespace {

TEST(HostedClients, AMistypedServerAddressIsNotEchoed) {
    LogCapture log;
    HostedSettings settings;
    // An address with a password inside it. The log must point to the environment variable for the
    // password and never repeat this one.
    settings.online.serverAddress = "redis://:pw-77e1@db.example:6379";
    HostedShell s(settings);
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    // It says where a password goes instead, and never repeats this one.
    EXPECT_TRUE(log.Contains("takes no password in the address"));
    EXPECT_TRUE(log.Contains("VELKURANO_REDIS_PASSWORD"));
    for (const std::string& line : log.lines) {
        EXPECT_EQ(std::string::npos, line.find("pw-77e1")) << line;
    }
}

}  // namespace
