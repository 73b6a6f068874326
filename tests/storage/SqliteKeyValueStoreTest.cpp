/*
 * Tests SqliteKeyValueStore on real files in temporary directories: typed values and awkward keys
 * surviving a reopen, an uncommitted BeginWrites batch leaving no trace, and Open refusing a
 * non-database file or a missing directory. The last test checks crash safety. A child process,
 * started by re-executing this test binary, saves two profiles in turn until SIGKILL stops it. The
 * file, reopened afterwards, must load as exactly one of them.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "engine/world/PlayerProfile.h"
#include "storage/SqliteKeyValueStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProfileStoreSetup.h"

namespace {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/velkurano-kv-XXXXXX";
        path = mkdtemp(tmpl);
    }
    // Removes the directory with everything the test wrote into it.
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
};

}  // namespace

TEST(SqliteKeyValueStore, KeepsTypedValuesAcrossReopening) {
    TempDir dir;
    {
        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(dir.File("d.sqlite3")));
        store.setInteger(-7, "iRating");
        store.setBool(true, "bShowYard");
        // A quote, a semicolon and SQL text in key and value must come back literally.
        store.setObject(std::string("it's; DROP TABLE defaults"), "name'--");
    }
    SqliteKeyValueStore store;
    ASSERT_TRUE(store.Open(dir.File("d.sqlite3")));
    EXPECT_EQ(-7, store.integerForKey("iRating"));
    EXPECT_TRUE(store.boolForKey("bShowYard"));
    EXPECT_FALSE(store.boolForKey("missing"));
    StoredValue text;
    ASSERT_TRUE(store.objectForKey("name'--", &text));
    EXPECT_EQ(StoredValue(std::string("it's; DROP TABLE defaults")), text);
    EXPECT_EQ(3u, store.dictionaryRepresentation().size());
}

TEST(SqliteKeyValueStore, AnUncommittedBatchLeavesNothing) {
    TempDir dir;
    {
        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(dir.File("d.sqlite3")));
        store.setInteger(1, "iCoin");
        store.BeginWrites();
        store.setInteger(2, "iCoin");
        store.setInteger(3, "iGold");
    }  // closed inside the batch
    // The writes made after BeginWrites are gone because the store closed without ending the
    // batch. The earlier value 1 stays, and the never-stored iGold reads 0.
    SqliteKeyValueStore store;
    ASSERT_TRUE(store.Open(dir.File("d.sqlite3")));
    EXPECT_EQ(1, store.integerForKey("iCoin"));
    EXPECT_EQ(0, store.integerForKey("iGold"));
}

TEST(SqliteKeyValueStore, AFileThatIsNoStoreIsRefused) {
    TempDir dir;
    FILE* f = fopen(dir.File("bad.sqlite3").c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs("this is not a database, just some text long enough to have a header........", f);
    fclose(f);
    LogCapture log;
    SqliteKeyValueStore store;
    // Open fails, logs a line containing "defaults:", and leaves the store closed.
    EXPECT_FALSE(store.Open(dir.File("bad.sqlite3")));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(log.Contains("defaults:"));
    EXPECT_FALSE(store.Open(dir.File("no/such/dir/d.sqlite3")));
}

// The saving side of the test below, run in a process of its own (started
// through exec, so no thread of this process is copied half-way): saves two
// profiles in turn until it is killed.
TEST(SqliteKeyValueStore, DISABLED_SaveLoopChild) {
    const char* path = getenv("VELKURANO_SAVE_LOOP_STORE");
    const char* readyFd = getenv("VELKURANO_SAVE_LOOP_READY");
    // Without both variables this test skips, so running it on its own does nothing.
    if (path == nullptr || readyFd == nullptr) {
        GTEST_SKIP();
    }
    SqliteKeyValueStore store;
    if (!store.Open(path)) {
        _exit(2);
    }
    SetStandardUserDefaults(&store);
    const PlayerProfile profiles[2] = {DistinctProfile(1), DistinctProfile(2)};
    (void)!write(atoi(readyFd), "r", 1);
    for (int i = 0;; ++i) {
        // Profile B comes first because i = 0 picks profiles[1]. The first save therefore turns
        // the parent's profile A into B, and later saves alternate.
        g_Profile = profiles[(i + 1) % 2];
        PlayerProfile::Save();
    }
}

// A saving process killed at any moment leaves the profile it had before the
// save or the one it was saving, never a mix.
TEST(SqliteKeyValueStore, AKilledSaveLeavesTheOldOrTheNewProfile) {
    const PlayerProfile profileA = DistinctProfile(1);
    const PlayerProfile profileB = DistinctProfile(2);
    ASSERT_NE("", FirstProfileDifference(profileA, profileB));
    ScopedProfileStores guard;
    std::mt19937 random(12345);
    int sawA = 0;
    int sawB = 0;
    for (int trial = 0; trial < 50; ++trial) {
        TempDir dir;
        const std::string path = dir.File("defaults.sqlite3");
        {
            SqliteKeyValueStore store;
            ASSERT_TRUE(store.Open(path));
            SetStandardUserDefaults(&store);
            g_Profile = profileA;
            PlayerProfile::Save();
            // Defaults are unset before the store leaves scope, so no pointer to the closed store
            // stays installed.
            SetStandardUserDefaults(nullptr);
        }
        int ready[2];
        // The parent closes its write end, so a child that dies without signalling gives
        // end-of-file and gotReady false instead of waiting out the 20 s poll.
        ASSERT_EQ(0, pipe(ready));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            setenv("VELKURANO_SAVE_LOOP_STORE", path.c_str(), 1);
            setenv("VELKURANO_SAVE_LOOP_READY", std::to_string(ready[1]).c_str(), 1);
            // exec starts this binary afresh, running only the disabled child test. _exit(3) runs
            // only if exec fails, and it skips this process's exit handlers.
            execl("/proc/self/exe", "platform_tests",
                  "--gtest_filter=SqliteKeyValueStore.DISABLED_SaveLoopChild",
                  "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
            _exit(3);
        }
        close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        const bool started = poll(&wait, 1, 20000) == 1;
        char byte = 0;
        const bool gotReady = started && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (gotReady) {
            // Sleeps 0 to 15 ms, drawn from a fixed seed, so kill points vary between trials yet
            // repeat between runs.
            usleep(std::uniform_int_distribution<int>(0, 15000)(random));
        }
        // The child is killed and reaped before readiness is asserted, so a failing trial leaves
        // no child running.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(gotReady) << "the saving process did not start";

        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        SetStandardUserDefaults(&store);
        g_Profile = PlayerProfile();
        PlayerProfile::Load();
        SetStandardUserDefaults(nullptr);
        // The profile loaded into a fresh g_Profile must equal A or B exactly. The tallies then
        // show that both outcomes occurred.
        const bool isA = FirstProfileDifference(profileA, g_Profile).empty();
        const bool isB = FirstProfileDifference(profileB, g_Profile).empty();
        ASSERT_TRUE(isA || isB) << "trial " << trial << ": A differs at "
                                << FirstProfileDifference(profileA, g_Profile) << ", B at "
                                << FirstProfileDifference(profileB, g_Profile);
        sawA += isA;
        sawB += isB;
    }
    // The kills landed at different points of the loop.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}
