/*
 * Prepares, guards and undoes a start's use of the data directory. MakeDataDirectory creates the
 * directory and its missing parents and reports which ones it made. DataDirectoryAsFound records
 * the entries present by device and inode, so that a failed start can delete the files it added,
 * rename moved-aside files back and remove the directories made. DataDirectoryLock holds an flock
 * on the lock file while it lives.
 */
#include "platform/DataDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/system/Log.h"

namespace {

constexpr const char* kLockFile = "lock";

}  // namespace

bool MakeDataDirectory(const std::string& dir, std::string* error, std::vector<std::string>* made) {
    if (dir.empty()) {
        *error = "no directory named";
        return false;
    }
    std::error_code code;
    // An existing directory is accepted with its mode untouched, and made stays empty.
    if (std::filesystem::is_directory(dir, code)) {
        return true;
    }
    // The missing ones, innermost first.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path p = std::filesystem::path(dir).lexically_normal();
    if (p.filename().empty()) {
        p = p.parent_path();  // "dir/" names "dir"
    }
    // Walks up until a path exists: for "/home/u/.game/save" with only "/home/u" present, missing
    // holds save, then .game.
    for (; !p.empty() && p != p.root_path() && !std::filesystem::exists(p, code);
         p = p.parent_path()) {
        missing.push_back(p);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // The parents as any program makes them; the directory itself for
        // this user alone.
        const mode_t mode = it + 1 == missing.rend() ? 0700 : 0777;
        if (mkdir(it->c_str(), mode) != 0) {
            // A directory made by another process in between is not recorded in made, and the walk
            // goes on.
            if (errno != EEXIST) {
                *error = strerror(errno);
                return false;
            }
        } else if (made != nullptr) {
            made->push_back(it->string());
        }
    }
    // Catches a path that exists as a file, which both the first check and the loop pass over.
    if (!std::filesystem::is_directory(dir, code)) {
        *error = strerror(ENOTDIR);
        return false;
    }
    return true;
}

void DataDirectoryAsFound::Note(const std::string& dir, std::vector<std::string> made) {
    m_dir = dir;
    m_made = std::move(made);
    m_found.clear();
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(dir, code)) {
        struct stat status {};
        if (lstat(entry.path().c_str(), &status) == 0) {
            m_found.push_back({entry.path().filename().string(), status.st_dev, status.st_ino});
        }
    }
}

void DataDirectoryAsFound::RemoveAddedFiles() {
    if (m_dir.empty()) {
        return;
    }
    // Files moved aside (a damaged profile): their old name and new path.
    std::vector<std::pair<std::string, std::string>> movedBack;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir, code)) {
        const std::string name = entry.path().filename().string();
        struct stat status {};
        if (lstat(entry.path().c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
            continue;
        }
        const Entry* sameFile = nullptr;
        bool nameFound = false;
        for (const Entry& e : m_found) {
            // Matching by device and inode recognises a file renamed since Note, whatever its name
            // now.
            if (e.device == status.st_dev && e.inode == status.st_ino) {
                sameFile = &e;
            }
            nameFound = nameFound || e.name == name;
        }
        if (sameFile != nullptr) {
            if (sameFile->name != name) {
                movedBack.emplace_back(sameFile->name, entry.path().string());
            }
        } else if (!nameFound) {
            // A file with a new identity under a name never seen was added by the start, so it is
            // removed.
            unlink(entry.path().c_str());
        }
        // A new file under a name found keeps it unless the file found is put
        // back over it: what it replaced is gone either way.
    }
    for (const auto& [name, path] : movedBack) {
        // Renames wait until the walk is over, so the directory does not change under its
        // iterator.
        rename(path.c_str(), (m_dir + "/" + name).c_str());
    }
}

void DataDirectoryAsFound::RemoveMadeDirectories() {
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        if (rmdir(it->c_str()) != 0) {
            // A directory that cannot go (not empty) keeps every outer one from going too, so the
            // walk stops there.
            break;
        }
    }
    m_made.clear();
    m_dir.clear();
}

DataDirectoryLock::Result DataDirectoryLock::Acquire(const std::string& dir) {
    // A lock already held is dropped first, so each Acquire leaves at most one descriptor open.
    Release();
    m_error.clear();
    const std::string path = dir + "/" + kLockFile;
    // Never read or written, so never waited for: a FIFO in its place opens
    // at once.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A read-only directory may still hold the file: locking needs no write.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }
    if (fd < 0) {
        // errno is saved before access() can overwrite it, so the reported reason is the open's.
        const int reason = errno;
        const bool dirTakesNoWrites =
            access(dir.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
        // Only a directory that refuses this user's writes turns the failure into ReadOnly. A
        // writable one that still gives no lock file fails.
        if (dirTakesNoWrites) {
            sys::Log(
                "profile: no lock in %s, which takes no writes (%s: %s); the profile is only read",
                dir.c_str(), path.c_str(), strerror(reason));
            return Result::ReadOnly;
        }
        return Fail(path, reason);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        close(fd);
        // EWOULDBLOCK means another process holds the flock; any other error, such as no lock
        // support, is a failure.
        return reason == EWOULDBLOCK ? Result::InUse : Fail(path, reason);
    }
    m_fd = fd;
    return Result::Held;
}

DataDirectoryLock::Result DataDirectoryLock::Fail(const std::string& path, int reason) {
    m_error = path + ": " + strerror(reason);
    return Result::Failed;
}

void DataDirectoryLock::Release() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}
