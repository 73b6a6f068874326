#include "platform/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool Failed(std::string* error) {
    *error = strerror(errno);
    return false;
}

bool WriteAll(int fd, const void* data, size_t size, std::string* error) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failed(error);
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Writes into an open descriptor and closes it; a failed close counts, as
// some file systems report a full disk only there.
bool WriteAndClose(int fd, const void* data, size_t size, bool sync, std::string* error) {
    bool ok = WriteAll(fd, data, size, error);
    if (ok && sync && fsync(fd) != 0) {
        ok = Failed(error);
    }
    if (close(fd) != 0 && ok) {
        ok = Failed(error);
    }
    return ok;
}

// Opened without waiting: a FIFO put in the file's place that no program
// reads fails at once rather than holding the game; once open, writes wait
// as usual (a pipe's reader that is slow).
int OpenToWrite(const std::string& path, int flags, mode_t mode, std::string* error) {
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == ENXIO) {
            *error = "a FIFO that no program reads";
        } else {
            Failed(error);
        }
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        Failed(error);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error) {
    const int fd = OpenToWrite(path, O_WRONLY | O_CREAT | O_TRUNC, 0644, error);
    if (fd < 0) {
        return false;
    }
    return WriteAndClose(fd, data, size, false, error);
}

bool ReplaceFile(const std::string& path, const std::string& contents, mode_t mode,
                 std::string* error) {
    const std::string temporary = path + ".tmp";
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        return Failed(error);
    }
    if (!WriteAndClose(fd, contents.data(), contents.size(), true, error)) {
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        Failed(error);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool AppendToFile(const std::string& path, const std::string& text, mode_t mode,
                  std::string* error) {
    const int fd = OpenToWrite(path, O_WRONLY | O_CREAT | O_APPEND, mode, error);
    if (fd < 0) {
        return false;
    }
    return WriteAndClose(fd, text.data(), text.size(), false, error);
}
