#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/DataDirectory.h"
#include "services/PlayerIdentity.h"
#include "tests/support/AppSetup.h"

namespace {

mode_t Mode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(0, stat(path.c_str(), &status)) << path;
    return status.st_mode & 07777;
}

}  // namespace

// The ids stand for the player (the cloud id is as secret as a password):
// other users can neither list the directory nor read them.
TEST(DataDirectory, TheDirectoryAndTheIdsAreTheUsersAlone) {
    TempDataDir parent;
    const std::string dir = parent.path + "/share/velkurano";
    std::string error;
    ASSERT_TRUE(MakeDataDirectory(dir, &error)) << error;
    EXPECT_EQ(0700, Mode(dir));
    const std::string playerId = StablePlayerId(dir);
    const std::string cloudId = StableCloudStoreId(dir);
    EXPECT_EQ(0600, Mode(dir + "/player-id"));
    EXPECT_EQ(0600, Mode(dir + "/cloud-id"));
    EXPECT_EQ(playerId, StablePlayerId(dir));

    // An id kept by an older version, readable by all, is kept and closed.
    const std::string older = parent.path + "/older";
    ASSERT_TRUE(MakeDataDirectory(older, &error));
    std::ofstream(older + "/cloud-id") << "0123456789abcdef0123456789abcdef\n";
    chmod((older + "/cloud-id").c_str(), 0644);
    EXPECT_EQ("0123456789abcdef0123456789abcdef", StableCloudStoreId(older));
    EXPECT_EQ(0600, Mode(older + "/cloud-id"));
}

// One process at a time on a data directory; a holder that was killed
// leaves no lock behind.
TEST(DataDirectory, TheLockIsExclusiveAndDiesWithItsHolder) {
    TempDataDir data;
    {
        DataDirectoryLock first;
        DataDirectoryLock second;
        EXPECT_EQ(DataDirectoryLock::Result::Held, first.Acquire(data.path));
        EXPECT_EQ(DataDirectoryLock::Result::InUse, second.Acquire(data.path));
        first.Release();
        EXPECT_EQ(DataDirectoryLock::Result::Held, second.Acquire(data.path));
    }
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataDirectoryLock held;
        const char byte = held.Acquire(data.path) == DataDirectoryLock::Result::Held ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    close(ready[0]);
    ASSERT_EQ('y', byte);
    DataDirectoryLock mine;
    EXPECT_EQ(DataDirectoryLock::Result::InUse, mine.Acquire(data.path));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The lock file is still there; the lock is not.
    EXPECT_EQ(DataDirectoryLock::Result::Held, mine.Acquire(data.path));
}

// A lock that cannot be taken for any reason but another game holding it is
// no lock: the game must not run unlocked, so it is told why.
TEST(DataDirectory, ALockThatCannotBeTakenSaysWhy) {
    const struct {
        const char* name;
        void (*make)(const std::string& lock);
        const char* reason;
    } cases[] = {
        {"a symlink to a device",
         [](const std::string& lock) { symlink("/dev/full", lock.c_str()); },
         "Too many levels of symbolic links"},
        {"a dangling symlink",
         [](const std::string& lock) { symlink("/nonexistent/lock", lock.c_str()); },
         "Too many levels of symbolic links"},
        {"a directory", [](const std::string& lock) { mkdir(lock.c_str(), 0700); },
         "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataDir data;
        const std::string lock = data.path + "/lock";
        c.make(lock);
        DataDirectoryLock first;
        DataDirectoryLock second;
        EXPECT_EQ(DataDirectoryLock::Result::Failed, first.Acquire(data.path));
        EXPECT_EQ(DataDirectoryLock::Result::Failed, second.Acquire(data.path));
        EXPECT_EQ(lock + ": " + c.reason, first.Error());
    }
}
