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

bool MakeDataDirectory(const std::string& dir, std::string* error) {
    if (dir.empty()) {
        *error = "no directory named";
        return false;
    }
    std::error_code code;
    if (std::filesystem::is_directory(dir, code)) {
        return true;
    }
    const std::filesystem::path parent = std::filesystem::path(dir).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, code);
        if (code) {
            *error = code.message();
            return false;
        }
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = strerror(errno);
        return false;
    }
    return true;
}

DataDirectoryLock::Result DataDirectoryLock::Acquire(const std::string& dir) {
    Release();
    m_error.clear();
    const std::string path = dir + "/" + kLockFile;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A read-only directory may still hold the file: locking needs no write.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        const int reason = errno;
        const bool dirTakesNoWrites =
            access(dir.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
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
