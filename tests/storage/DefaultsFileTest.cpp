#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/world/PlayerProfile.h"
#include "services/Overlay.h"
#include "storage/DefaultsFile.h"
#include "storage/SqliteKeyValueStore.h"
#include "tests/support/AppSetup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProfileStoreSetup.h"
#include "tests/support/TmpfsMount.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A store of ours with a coin balance and a long text, so that it spans
// several pages.
void WriteStore(const std::string& path) {
    SqliteKeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    store.setInteger(640, "iCoin");
    store.setObject(std::string(20000, 'x'), "note");
}

// The files of the data directory that are named `prefix`*.
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Ways a profile file is damaged: each is moved aside whole and a new one
// starts in its place.
struct DamageCase {
    const char* name;
    void (*damage)(const std::string& path);
};

const DamageCase kDamageCases[] = {
    {"text",
     [](const std::string& path) {
         WriteAll(path, "this is not a database, just some text long enough to have a header...");
     }},
    {"truncated",
     [](const std::string& path) {
         WriteStore(path);
         std::filesystem::resize_file(path, 4096 + 100);
     }},
    {"damaged page",
     [](const std::string& path) {
         WriteStore(path);
         std::string bytes = ReadAll(path);
         ASSERT_GT(bytes.size(), 3u * 4096);
         // The table's root page.
         bytes.replace(4096, 4096, std::string(4096, 'Z'));
         WriteAll(path, bytes);
     }},
    {"foreign layout",
     [](const std::string& path) {
         sqlite3* db = nullptr;
         ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
         sqlite3_exec(db, "CREATE TABLE defaults (other); INSERT INTO defaults VALUES (1)", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
     }},
};

}  // namespace

TEST(DefaultsFile, ADamagedProfileIsMovedAsideAndANewOneStarts) {
    for (const DamageCase& c : kDamageCases) {
        TempDataDir data;
        c.damage(data.Store());
        const std::string original = ReadAll(data.Store());
        SqliteKeyValueStore store;
        LogCapture log;
        const DefaultsOpening opening = OpenDefaultsFile(data.path, &store);
        EXPECT_TRUE(opening.bOpen) << c.name;
        EXPECT_TRUE(opening.bStartedNew) << c.name;
        EXPECT_TRUE(store.IsWritable()) << c.name;
        EXPECT_TRUE(store.dictionaryRepresentation().empty()) << c.name;
        const std::vector<std::string> aside =
            FilesStartingWith(data.path, "defaults.sqlite3.damaged-");
        ASSERT_EQ(1u, aside.size()) << c.name;
        EXPECT_TRUE(original == ReadAll(aside[0])) << c.name;
        EXPECT_NE(std::string::npos, opening.alertMessage.find(aside[0])) << opening.alertMessage;
        EXPECT_NE(std::string::npos, opening.alertMessage.find("A new profile starts"))
            << opening.alertMessage;
        EXPECT_TRUE(log.Contains("is damaged")) << c.name;
    }
}

// A file another program holds locked is fine: it is left as it is, and this
// session keeps nothing rather than save over it later.
TEST(DefaultsFile, ALockedProfileIsLeftAsItIs) {
    TempDataDir data;
    WriteStore(data.Store());
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(data.Store().c_str(), &holder));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder,
                                      "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                      "INSERT INTO defaults VALUES ('held', 1)",
                                      nullptr, nullptr, nullptr));
    SqliteKeyValueStore store;
    const DefaultsOpening opening = OpenDefaultsFile(data.path, &store);
    EXPECT_FALSE(opening.bOpen);
    EXPECT_EQ(SqliteKeyValueStore::Problem::Locked, store.LastProblem());
    EXPECT_NE(std::string::npos, opening.alertMessage.find("Another program holds"))
        << opening.alertMessage;
    EXPECT_NE(std::string::npos, opening.alertMessage.find("will not be saved"));
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    EXPECT_TRUE(FilesStartingWith(data.path, "defaults.sqlite3.damaged-").empty());
    SqliteKeyValueStore after;
    ASSERT_TRUE(after.Open(data.Store()));
    EXPECT_EQ(640, after.integerForKey("iCoin"));
}

// A profile that cannot be written is read, played and left untouched.
TEST(DefaultsFile, AReadOnlyProfileIsReadButNeverWritten) {
    TmpfsMount disk("size=1m");
    if (!disk.mounted) {
        GTEST_SKIP() << "needs a tmpfs mount (root)";
    }
    const std::string path = disk.path + "/defaults.sqlite3";
    WriteStore(path);
    // Closed cleanly: no log or index beside it, and none can be made.
    ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
    ASSERT_TRUE(disk.RemountReadOnly());
    const std::string original = ReadAll(path);

    ScopedProfileStores guard;
    SqliteKeyValueStore store;
    const DefaultsOpening opening = OpenDefaultsFile(disk.path, &store);
    ASSERT_TRUE(opening.bOpen);
    EXPECT_FALSE(opening.bStartedNew);
    EXPECT_FALSE(store.IsWritable());
    EXPECT_NE(std::string::npos, opening.alertMessage.find("cannot be written"))
        << opening.alertMessage;
    EXPECT_NE(std::string::npos, opening.alertMessage.find("will not be saved"));
    SetStandardUserDefaults(&store);
    PlayerProfile::Load();
    EXPECT_EQ(640, g_Profile.iCoin);
    g_Profile.iCoin = 5;
    // Nothing to retry: the player has been told.
    EXPECT_TRUE(PlayerProfile::Save());
    SetStandardUserDefaults(nullptr);
    store.Close();
    EXPECT_TRUE(original == ReadAll(path));
}

// The whole program on a damaged profile: the player is told where the old
// file is kept, and the new profile is saved at once.
TEST(DefaultsFile, TheGameTellsThePlayerAndSavesTheNewProfile) {
    TempDataDir data;
    kDamageCases[0].damage(data.Store());
    AppRun run;
    ASSERT_TRUE(run.Start(data.path));
    const std::vector<std::string> aside =
        FilesStartingWith(data.path, "defaults.sqlite3.damaged-");
    ASSERT_EQ(1u, aside.size());
    const OverlayPanel* panel = run.app->Controller().services.overlay->Current();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(OverlayPanel::Kind::Alert, panel->kind);
    EXPECT_NE(std::string::npos, panel->message.find(aside[0])) << panel->message;
    run.Frames(30);
    EXPECT_EQ(0, run.Finish());
    SqliteKeyValueStore store;
    ASSERT_TRUE(store.Open(data.Store()));
    EXPECT_TRUE(store.boolForKey("bHasCar0"));
    EXPECT_EQ(static_cast<size_t>(205), store.dictionaryRepresentation().size());
}
