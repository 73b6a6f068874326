// Makes the bundle hold, byte for byte, the files the generators made:
//   bundle_sync <bundle dir> <generated dir>...
// Every file of each generated directory is compared with the bundle's file of
// the same name, whatever either's time stamp, and written again into the
// bundle when it is missing or differs in any byte. So a bundle file cut
// short or changed in place comes back as the build made it, and an unchanged
// bundle costs one read of each file pair.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Small enough to stay in the cache: a no-op build reads megabytes through it.
constexpr size_t kBlock = 64 << 10;

const char kUsage[] = "usage: bundle_sync <bundle dir> <generated dir>...\n";

struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) {
            close(fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Reads up to `size` bytes, fewer only at the end of the file; -1 on error.
ssize_t ReadFully(int fd, char* out, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += size_t(n);
    }
    return ssize_t(got);
}

// Whether the bundle's file at `target` is a regular file with the bytes of
// `made`. Anything else there (nothing, a link, a directory, a pipe, another
// length or other bytes) is not; a pipe is never waited on.
bool SameBytes(int made, off_t madeSize, const std::string& target, std::vector<char>& a,
               std::vector<char>& b) {
    Fd other(open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (other.fd < 0 || fstat(other.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != madeSize) {
        return false;
    }
    for (;;) {
        const ssize_t n = ReadFully(made, a.data(), a.size());
        const ssize_t m = ReadFully(other.fd, b.data(), b.size());
        if (n < 0 || n != m || memcmp(a.data(), b.data(), size_t(n)) != 0) {
            return false;
        }
        if (size_t(n) < a.size()) {
            return true;
        }
    }
}

// Copies `made` to `target` through a file beside it, renamed over whatever
// was there, so that the bundle never holds a half-written file.
bool Copy(int made, const std::string& dir, const std::string& name, std::vector<char>& buffer) {
    const std::string target = dir + "/" + name;
    const std::string temporary = dir + "/." + name + ".sync";
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::error_code ignored;
        std::filesystem::remove_all(target, ignored);
    }
    unlink(temporary.c_str());
    Fd out(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    bool ok = out.fd >= 0 && lseek(made, 0, SEEK_SET) == 0;
    while (ok) {
        const ssize_t n = ReadFully(made, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = write(out.fd, buffer.data() + done, size_t(n - done));
            ok = w > 0 || (w < 0 && errno == EINTR);
            done += w > 0 ? w : 0;
        }
    }
    ok = ok && close(out.fd) == 0;
    out.fd = -1;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        fprintf(stderr, "bundle_sync: cannot write %s: %s\n", target.c_str(), strerror(errno));
        unlink(temporary.c_str());
    }
    return ok;
}

// The names of the regular files in a generated directory, sorted.
bool ListFiles(const std::string& dir, std::vector<std::string>* names) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        fprintf(stderr, "bundle_sync: cannot read %s: %s\n", dir.c_str(), strerror(errno));
        return false;
    }
    while (const dirent* e = readdir(d)) {
        struct stat st;
        const std::string path = dir + "/" + e->d_name;
        if (e->d_name[0] != '.' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names->push_back(e->d_name);
        }
    }
    closedir(d);
    std::sort(names->begin(), names->end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
        if (argv[i][0] == '-') {
            fprintf(stderr, "bundle_sync: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (argc < 2) {
        fputs(kUsage, stderr);
        return 2;
    }
    const std::string bundle = argv[1];
    std::error_code error;
    std::filesystem::create_directories(bundle, error);
    if (!std::filesystem::is_directory(bundle)) {
        fprintf(stderr, "bundle_sync: %s is not a directory\n", bundle.c_str());
        return 1;
    }
    std::vector<char> a(kBlock), b(kBlock);
    std::set<std::string> seen;
    int added = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const std::string dir = argv[i];
        std::vector<std::string> names;
        if (!ListFiles(dir, &names)) {
            ok = false;
            continue;
        }
        for (const std::string& name : names) {
            if (!seen.insert(name).second) {
                fprintf(stderr, "bundle_sync: two generators made %s\n", name.c_str());
                ok = false;
                continue;
            }
            const std::string made = dir + "/" + name;
            Fd in(open(made.c_str(), O_RDONLY | O_CLOEXEC));
            struct stat st;
            if (in.fd < 0 || fstat(in.fd, &st) != 0) {
                fprintf(stderr, "bundle_sync: cannot read %s: %s\n", made.c_str(), strerror(errno));
                ok = false;
                continue;
            }
            const std::string target = bundle + "/" + name;
            if (SameBytes(in.fd, st.st_size, target, a, b)) {
                continue;
            }
            const bool existed = lstat(target.c_str(), &st) == 0;
            if (!Copy(in.fd, bundle, name, a)) {
                ok = false;
            } else if (existed) {
                printf("bundle: %s differed from what the build made; written again\n",
                       name.c_str());
            } else {
                ++added;
            }
        }
    }
    if (added > 0) {
        printf("bundle: %d file%s written into %s\n", added, added == 1 ? "" : "s", bundle.c_str());
    }
    return ok ? 0 : 1;
}
