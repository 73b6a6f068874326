#include <gtest/gtest.h>

#include <string>

#include "storage/SqliteKeyValueStore.h"
#include "tests/support/AppSetup.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KilledGame.h"

namespace {

// A profile with iCoin 0 in the file and the saves 1, 2 and 3 in the log
// alone, as a game killed after its third save leaves it: one frame each.
void WriteThreeSavesInTheLog(const std::string& path) {
    {
        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        store.setInteger(0, "iCoin");
    }
    SaveCoinsAndDie(path, {1, 2, 3});
}

}  // namespace

// Read for reading only, a file gets what SQLite's own recovery of its log
// would give: the last whole commit, never a torn or damaged one, and the
// file alone when the log is not its own. Nothing is written.
TEST(CommittedImage, AReadOnlyOpenPlaysTheLastWholeCommitOfTheLog) {
    constexpr size_t kLogHeader = 32;
    constexpr size_t kFrame = 24 + 4096;
    const struct {
        const char* name;
        void (*change)(std::string* log);
        int coins;
    } cases[] = {
        {"the log as the game left it", [](std::string*) {}, 3},
        {"the last frame cut short", [](std::string* log) { log->resize(log->size() - 100); }, 2},
        {"the last frame damaged", [](std::string* log) { log->back() ^= 1; }, 2},
        {"the last frame of an older round of the log",
         [](std::string* log) { (*log)[log->size() - kFrame + 8] ^= 1; }, 2},
        {"the second frame damaged",
         [](std::string* log) { (*log)[kLogHeader + kFrame + 40] ^= 1; }, 1},
        {"the log's header damaged", [](std::string* log) { (*log)[12] ^= 1; }, 0},
        {"a log of another page size", [](std::string* log) { (*log)[10] = 0x20; }, 0},
        {"an empty log", [](std::string* log) { log->clear(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataDir dir;
        const std::string path = dir.path + "/defaults.sqlite3";
        WriteThreeSavesInTheLog(path);
        std::string log = ReadAll(path + "-wal");
        ASSERT_EQ(kLogHeader + 3 * kFrame, log.size());
        c.change(&log);
        WriteAll(path + "-wal", log);
        const std::string file = ReadAll(path);

        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(path, SqliteKeyValueStore::Access::ReadOnly));
        EXPECT_FALSE(store.IsWritable());
        EXPECT_EQ(c.coins, store.integerForKey("iCoin"));
        store.setInteger(9, "iCoin");
        store.BeginWrites();
        store.setInteger(9, "iCoin");
        EXPECT_FALSE(store.CommitWrites());
        store.Close();
        EXPECT_TRUE(file == ReadAll(path));
        EXPECT_TRUE(log == ReadAll(path + "-wal"));
    }
}
