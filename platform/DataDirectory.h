#pragma once
#include <string>
#include <vector>

// The data directory holds the profile and the ids that stand for the player
// (the cloud id is as secret as a password), so only the user may enter it.

// Makes the directory, 0700, and the parents it needs. An existing one is
// left as it is. False with the reason in `error`. `made`, when given, gets
// each directory made, outermost first.
bool MakeDataDirectory(const std::string& dir, std::string* error,
                       std::vector<std::string>* made = nullptr);

// A data directory as a start found it, so that a start that fails before
// the game runs can leave it so: what the start added goes, what was there
// stays.
class DataDirectoryAsFound {
public:
    // Before the start writes to `dir`; `made` are the directories it made
    // for it (MakeDataDirectory).
    void Note(const std::string& dir, std::vector<std::string> made);
    // Removes the files added since, and puts back under its old name a file
    // that was moved aside. Meant while the lock is still held, so that no
    // other copy takes the directory in between.
    void RemoveAddedFiles();
    // Removes the directories made, innermost first, each only if empty.
    void RemoveMadeDirectories();

private:
    std::string m_dir;
    std::vector<std::string> m_made;
    // Name, device and inode of each entry found.
    struct Entry {
        std::string name;
        unsigned long long device = 0;
        unsigned long long inode = 0;
    };
    std::vector<Entry> m_found;
};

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
