#pragma once
#include <string>

// The data directory holds the profile and the ids that stand for the player
// (the cloud id is as secret as a password), so only the user may enter it.

// Makes the directory, 0700, and the parents it needs. An existing one is
// left as it is. False with the reason in `error`.
bool MakeDataDirectory(const std::string& dir, std::string* error);

// Exclusive use of a data directory for the life of the process: an flock
// on its "lock" file. The kernel drops it when the process ends, also when it
// is killed, so a lock left behind by a crash never blocks.
class DataDirectoryLock {
public:
    enum class Result {
        Held,
        // Another running process holds it.
        InUse,
        // The directory takes no writes from this user and offers no lock
        // file to open: nothing can be saved there, so the profile may be
        // read unlocked, never written (logged).
        ReadOnly,
        // It cannot be taken for another reason (a symlink, no access, no
        // locks on this file system); Error() says why.
        Failed,
    };

    DataDirectoryLock() = default;
    ~DataDirectoryLock() { Release(); }
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    Result Acquire(const std::string& dir);
    void Release();
    // Why the last Acquire failed: the lock file's path and the reason.
    const std::string& Error() const { return m_error; }

private:
    Result Fail(const std::string& path, int reason);

    int m_fd = -1;
    std::string m_error;
};
