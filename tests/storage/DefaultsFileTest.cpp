#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/world/PlayerProfile.h"
#include "platform/DataDirectory.h"
#include "services/Overlay.h"
#include "storage/DefaultsFile.h"
#include "storage/SqliteKeyValueStore.h"
#include "tests/support/AppSetup.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KilledGame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ProfileStoreSetup.h"
#include "tests/support/TmpfsMount.h"

namespace {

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

namespace {

constexpr int kSavedCoins = 899850;

// Ways a profile is left on disk, each holding kSavedCoins.
struct JournalCase {
    const char* name;
    void (*write)(const std::string& path);
};

// The last save of a game killed before it closed the file is in the log
// alone, the first save still in the file.
void WriteKilledGamesLog(const std::string& path) {
    {
        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        store.setInteger(1, "iCoin");
        store.setInteger(100, "iTravelDistance");
    }
    SaveCoinsAndDie(path, {kSavedCoins});
    ASSERT_TRUE(std::filesystem::file_size(path + "-wal") > 32);
}

const JournalCase kJournalCases[] = {
    {"no log (a rollback journal)",
     [](const std::string& path) {
         sqlite3* db = nullptr;
         ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
         ASSERT_EQ(SQLITE_OK,
                   sqlite3_exec(db,
                                "PRAGMA journal_mode=DELETE;"
                                "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, value);"
                                "INSERT INTO defaults VALUES ('iCoin', 899850);"
                                "INSERT INTO defaults VALUES ('iTravelDistance', 100)",
                                nullptr, nullptr, nullptr));
         sqlite3_close(db);
     }},
    {"log mode, closed cleanly",
     [](const std::string& path) {
         SqliteKeyValueStore store;
         ASSERT_TRUE(store.Open(path));
         store.setInteger(kSavedCoins, "iCoin");
         store.setInteger(100, "iTravelDistance");
     }},
    {"log of a killed game", WriteKilledGamesLog},
    {"log of a killed game without its index",
     [](const std::string& path) {
         WriteKilledGamesLog(path);
         std::filesystem::remove(path + "-shm");
     }},
};

struct AccessCase {
    const char* name;
    mode_t dirMode;
    mode_t fileMode;
};

const AccessCase kReadOnlyCases[] = {
    {"directory read-only", 0555, 0666},
    {"file read-only", 0777, 0444},
    {"both read-only", 0555, 0444},
};

// Every file of the directory with its bytes, but the lock file.
std::map<std::string, std::string> DirectoryFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "lock") {
            files[name] = ReadAll(entry.path().string());
        }
    }
    return files;
}

// What the game starts with on `dir`: the lock, the profile, one load and
// one save.
std::string StartOn(const std::string& dir) {
    DataDirectoryLock lock;
    const DataDirectoryLock::Result locked = lock.Acquire(dir);
    if (locked == DataDirectoryLock::Result::InUse || locked == DataDirectoryLock::Result::Failed) {
        return "no lock: " + lock.Error();
    }
    SqliteKeyValueStore store;
    const DefaultsOpening opening = OpenDefaultsFile(dir, &store,
                                                     locked == DataDirectoryLock::Result::Held
                                                         ? SqliteKeyValueStore::Access::ReadWrite
                                                         : SqliteKeyValueStore::Access::ReadOnly);
    if (!opening.bOpen) {
        return "not open: " + opening.alertTitle + ": " + opening.alertMessage;
    }
    SetStandardUserDefaults(&store);
    PlayerProfile::Load();
    const int coins = g_Profile.iCoin;
    g_Profile.iCoin = 5;
    const bool saved = PlayerProfile::Save();
    SetStandardUserDefaults(nullptr);
    return std::string(opening.alertTitle) + ", coins " + std::to_string(coins) +
           (store.IsWritable() ? ", writable" : "") + (saved ? "" : ", save failed") +
           (opening.alertMessage.find("will not be saved") == std::string::npos
                ? ", no word that nothing is saved"
                : "");
}

}  // namespace

// A profile the player cannot write (run as another user, a backup restored
// read-only) is played as it was last saved, also with saves still in the
// log of a killed game, and nothing is ever written beside it or into it.
TEST(DefaultsFile, AProfileThePlayerCannotWriteIsPlayedAsSavedAndNeverWritten) {
    for (const JournalCase& journal : kJournalCases) {
        for (const AccessCase& access : kReadOnlyCases) {
            SCOPED_TRACE(std::string(journal.name) + ", " + access.name);
            TempDataDir root;
            ASSERT_EQ(0, chmod(root.path.c_str(), 0755));
            const std::string dir = root.path + "/velkurano";
            ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
            journal.write(dir + "/defaults.sqlite3");
            for (const auto& [name, bytes] : DirectoryFiles(dir)) {
                ASSERT_EQ(0, chmod((dir + "/" + name).c_str(), access.fileMode));
            }
            ASSERT_EQ(0, chmod(dir.c_str(), access.dirMode));
            const std::map<std::string, std::string> before = DirectoryFiles(dir);

            std::string result;
            ASSERT_TRUE(RunAsOtherUser([&] { return StartOn(dir); }, &result)) << result;
            EXPECT_EQ("Profile read-only, coins 899850", result);
            EXPECT_TRUE(before == DirectoryFiles(dir));
            chmod(dir.c_str(), 0700);
        }
    }
}

// A damaged profile that the player cannot write is not theirs to replace:
// it is neither moved aside nor written, and nothing is saved.
TEST(DefaultsFile, ADamagedProfileThePlayerCannotWriteIsLeftAsItIs) {
    for (const AccessCase& access : kReadOnlyCases) {
        SCOPED_TRACE(access.name);
        TempDataDir root;
        ASSERT_EQ(0, chmod(root.path.c_str(), 0755));
        const std::string dir = root.path + "/velkurano";
        ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
        kDamageCases[2].damage(dir + "/defaults.sqlite3");
        ASSERT_EQ(0, chmod((dir + "/defaults.sqlite3").c_str(), access.fileMode));
        ASSERT_EQ(0, chmod(dir.c_str(), access.dirMode));
        const std::map<std::string, std::string> before = DirectoryFiles(dir);

        std::string result;
        ASSERT_TRUE(RunAsOtherUser([&] { return StartOn(dir); }, &result)) << result;
        EXPECT_EQ(
            "not open: Profile damaged: Your saved profile cannot be read. It is left as it is. "
            "This session's progress will not be saved.",
            result);
        EXPECT_TRUE(before == DirectoryFiles(dir));
        chmod(dir.c_str(), 0700);
    }
}

// The whole program on a read-only file system that holds a killed game's
// profile (its last save in the log) and no lock: the game plays that save,
// says nothing will be saved, and writes nothing.
TEST(DefaultsFile, TheGamePlaysTheLastSaveOfAReadOnlyProfile) {
    TmpfsMount disk("size=1m");
    if (!disk.mounted) {
        GTEST_SKIP() << "needs a tmpfs mount (root); the other-user cases above run anywhere";
    }
    WriteKilledGamesLog(disk.path + "/defaults.sqlite3");
    ASSERT_TRUE(disk.RemountReadOnly());
    const std::map<std::string, std::string> before = DirectoryFiles(disk.path);
    AppRun run;
    ASSERT_TRUE(run.Start(disk.path));
    EXPECT_EQ(kSavedCoins, g_Profile.iCoin);
    const OverlayPanel* panel = run.app->Controller().services.overlay->Current();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ("Profile read-only", panel->title);
    run.Game().g_bNeedBackUp = true;
    run.Frames(30);
    EXPECT_EQ(0, run.Finish());
    EXPECT_TRUE(before == DirectoryFiles(disk.path));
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
