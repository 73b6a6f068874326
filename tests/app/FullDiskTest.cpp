/*
 * A single test fills a small tmpfs and checks that each writer reports the full disk and leaves
 * earlier data intact. The writers are screenshots, the report file, analytics, the cloud id and
 * the profile save through SqliteKeyValueStore.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/world/PlayerProfile.h"
#include "platform/MainQueue.h"
#include "platform/Screenshot.h"
#include "services/Analytics.h"
#include "services/FileReportStore.h"
#include "services/PlayerIdentity.h"
#include "storage/SqliteKeyValueStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProfileStoreSetup.h"
#include "tests/support/TmpfsMount.h"

namespace {

// Reads the whole file as bytes; a missing file reads as empty.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Every file the game writes reports a full disk, and what was written
// before stays whole.
TEST(FullDisk, EveryWriteSaysItFailedAndKeepsTheOldFile) {
    // A 256 KiB mount that the test can fill; without the mount the test is skipped.
    TmpfsMount disk("size=256k");
    if (!disk.mounted) {
        GTEST_SKIP() << "needs a tmpfs mount (root)";
    }
    ScopedProfileStores guard;
    MainQueue queue;
    const std::string reportsPath = disk.path + "/game-network.txt";
    FileReportStore reports(reportsPath, queue);
    reports.ReportScore("L:1", "distance", 10);
    const std::string reportsBefore = ReadAll(reportsPath);
    ASSERT_FALSE(reportsBefore.empty());
    SqliteKeyValueStore store;
    ASSERT_TRUE(store.Open(disk.path + "/defaults.sqlite3"));
    SetStandardUserDefaults(&store);
    g_Profile = DistinctProfile(1);
    // Profile 1 is saved before the disk fills, as the state that must survive.
    ASSERT_TRUE(PlayerProfile::Save());

    disk.Fill();
    LogCapture log;
    const unsigned char pixels[4 * 64 * 64] = {};
    EXPECT_FALSE(WritePng((disk.path + "/shot.png").c_str(), 64, 64, pixels));
    EXPECT_TRUE(log.Contains("screenshot: cannot write"));

    reports.ReportScore("L:1", "distance", 20);
    EXPECT_TRUE(log.Contains("game network: cannot write"));
    // The report file must be byte for byte what it was.
    EXPECT_TRUE(reportsBefore == ReadAll(reportsPath));

    Analytics analytics(disk.path + "/analytics.jsonl", {});
    analytics.logEvent("round_end", "", "", "", 0);
    EXPECT_TRUE(log.Contains("analytics: cannot append"));

    StableCloudStoreId(disk.path + "/ids");
    EXPECT_TRUE(log.Contains("profile: cannot keep the id"));

    g_Profile = DistinctProfile(2);
    // Saving profile 2 fails, and reloading shows no difference from profile 1.
    EXPECT_FALSE(PlayerProfile::Save());
    g_Profile = PlayerProfile();
    PlayerProfile::Load();
    EXPECT_EQ("", FirstProfileDifference(DistinctProfile(1), g_Profile));
    // Detaches the store before it is destroyed at the end of the scope.
    SetStandardUserDefaults(nullptr);
}
