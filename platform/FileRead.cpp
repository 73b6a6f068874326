#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/system/Log.h"

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "of an unknown kind";
}

OutsideFile Fail(OutsideFile::Status status, std::string problem) {
    OutsideFile file;
    file.status = status;
    file.problem = std::move(problem);
    return file;
}

OutsideFile NotRegular(mode_t mode) {
    return Fail(OutsideFile::Status::NotRegular,
                std::string("is not a regular file (") + KindOf(mode) + ")");
}

OutsideFile TooLarge(size_t maxBytes) {
    return Fail(OutsideFile::Status::TooLarge,
                "is larger than " + std::to_string(maxBytes) + " bytes");
}

OutsideFile Unreadable(int reason) {
    return Fail(reason == ENOENT ? OutsideFile::Status::Missing : OutsideFile::Status::Failed,
                std::string("cannot be read (") + strerror(reason) + ")");
}

// The opened file, checked; its descriptor in `fd` and its size in `size`
// when it may be read.
OutsideFile Open(const std::string& path, size_t maxBytes, int* fd, size_t* size) {
    // Non-blocking, so that opening a FIFO returns at once; fstat then checks
    // the file that was opened, not a name that may change meanwhile.
    *fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (*fd < 0) {
        const int reason = errno;
        // A socket cannot be opened at all: say what it is.
        struct stat status {};
        if (reason != ENOENT && stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            return NotRegular(status.st_mode);
        }
        return Unreadable(reason);
    }
    struct stat status {};
    OutsideFile file;
    file.status = OutsideFile::Status::Read;
    if (fstat(*fd, &status) != 0) {
        file = Unreadable(errno);
    } else if (!S_ISREG(status.st_mode)) {
        file = NotRegular(status.st_mode);
    } else if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
        file = TooLarge(maxBytes);
    } else if (const int flags = fcntl(*fd, F_GETFL);
               flags < 0 || fcntl(*fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // Reads of a regular file then wait as usual (a lock, a slow disk).
        file = Unreadable(errno);
    } else {
        *size = static_cast<size_t>(status.st_size);
    }
    if (!file.Read()) {
        close(*fd);
        *fd = -1;
    }
    return file;
}

}  // namespace

OutsideFile ReadOutsideFile(const std::string& path, size_t maxBytes) {
    int fd = -1;
    size_t size = 0;
    OutsideFile file = Open(path, maxBytes, &fd, &size);
    if (fd < 0) {
        return file;
    }
    // One byte more tells a file that grew since fstat (or whose size says
    // nothing); it is read on up to one byte over the cap.
    file.text.resize(size + 1);
    size_t filled = 0;
    while (filled <= maxBytes) {
        if (filled == file.text.size()) {
            file.text.resize(std::min(maxBytes + 1, 2 * file.text.size()));
        }
        const ssize_t n = read(fd, file.text.data() + filled, file.text.size() - filled);
        if (n > 0) {
            filled += static_cast<size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            file = Unreadable(errno);
            break;
        }
    }
    close(fd);
    if (!file.Read()) {
        return file;
    }
    if (filled > maxBytes) {
        return TooLarge(maxBytes);
    }
    file.text.resize(filled);
    return file;
}

OutsideFile CheckOutsideFile(const std::string& path, size_t maxBytes) {
    int fd = -1;
    size_t size = 0;
    OutsideFile file = Open(path, maxBytes, &fd, &size);
    if (fd >= 0) {
        close(fd);
    }
    return file;
}

void BadLineLog::Finish(const std::string& source) const {
    if (m_count > kShown) {
        sys::Log("%s: %d more bad lines skipped", source.c_str(), m_count - kShown);
    }
}
