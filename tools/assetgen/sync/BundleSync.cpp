// Makes the bundle hold, byte for byte, the files the generators made:
//   bundle_sync <bundle dir> <generated dir>...
// Every file of each generated directory is compared with the bundle's file of
// the same name, whatever either's time stamp, and written again into the
// bundle when it is missing or differs in any byte. So a bundle file cut
// short or changed in place comes back as the build made it.
//
// It runs at every build, so an unchanged bundle must cost little: one read
// of each file pair through a small buffer, and nothing but the C library
// (loading the C++ one would cost more than the reading).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough to stay in the cache: a no-op build reads megabytes through it.
constexpr size_t kBlock = 64 << 10;
char g_made[kBlock];
char g_other[kBlock];

const char kUsage[] = "usage: bundle_sync <bundle dir> <generated dir>...\n";

struct File {
    const char* dir;
    char* name;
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

bool Join(char (&out)[PATH_MAX], const char* dir, const char* prefix, const char* name,
          const char* suffix) {
    const int n = snprintf(out, sizeof out, "%s/%s%s%s", dir, prefix, name, suffix);
    return n > 0 && size_t(n) < sizeof out;
}

// Whether the bundle's file at `target` is a regular file with the bytes of
// `made`. Anything else there (nothing, a link, a directory, a pipe, another
// length or other bytes) is not; a pipe is never waited on.
bool SameBytes(int made, off_t madeSize, const char* target) {
    const int other = open(target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    bool same =
        other >= 0 && fstat(other, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == madeSize;
    while (same) {
        const ssize_t n = ReadFully(made, g_made, kBlock);
        const ssize_t m = ReadFully(other, g_other, kBlock);
        same = n >= 0 && n == m && memcmp(g_made, g_other, size_t(n)) == 0;
        if (size_t(n) < kBlock) {
            break;
        }
    }
    if (other >= 0) {
        close(other);
    }
    return same;
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
    return remove(path);
}

// Copies `made` to `target` through a file beside it, renamed over whatever
// was there, so that the bundle never holds a half-written file.
bool Copy(int made, const char* bundle, const char* name) {
    char target[PATH_MAX], temporary[PATH_MAX];
    if (!Join(target, bundle, "", name, "") || !Join(temporary, bundle, ".", name, ".sync")) {
        fprintf(stderr, "bundle_sync: the path of %s in %s is too long\n", name, bundle);
        return false;
    }
    struct stat st;
    if (lstat(target, &st) == 0 && S_ISDIR(st.st_mode)) {
        nftw(target, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    unlink(temporary);
    const int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool ok = out >= 0 && lseek(made, 0, SEEK_SET) == 0;
    while (ok) {
        const ssize_t n = ReadFully(made, g_made, kBlock);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = write(out, g_made + done, size_t(n - done));
            ok = w > 0 || (w < 0 && errno == EINTR);
            done += w > 0 ? w : 0;
        }
    }
    if (out >= 0 && close(out) != 0) {
        ok = false;
    }
    ok = ok && rename(temporary, target) == 0;
    if (!ok) {
        fprintf(stderr, "bundle_sync: cannot write %s: %s\n", target, strerror(errno));
        unlink(temporary);
    }
    return ok;
}

// Appends the regular files of a generated directory to `files`.
bool ListFiles(const char* dir, File** files, size_t* count, size_t* capacity) {
    DIR* d = opendir(dir);
    if (d == nullptr) {
        fprintf(stderr, "bundle_sync: cannot read %s: %s\n", dir, strerror(errno));
        return false;
    }
    bool ok = true;
    while (const dirent* e = readdir(d)) {
        char path[PATH_MAX];
        struct stat st;
        if (e->d_name[0] == '.' || !Join(path, dir, "", e->d_name, "") ||
            (e->d_type != DT_REG && (stat(path, &st) != 0 || !S_ISREG(st.st_mode)))) {
            continue;
        }
        if (*count == *capacity) {
            *capacity = *capacity * 2 + 64;
            File* grown = static_cast<File*>(realloc(*files, *capacity * sizeof(File)));
            if (grown == nullptr) {
                ok = false;
                break;
            }
            *files = grown;
        }
        (*files)[(*count)++] = File{dir, strdup(e->d_name)};
    }
    closedir(d);
    return ok;
}

int ByName(const void* a, const void* b) {
    return strcmp(static_cast<const File*>(a)->name, static_cast<const File*>(b)->name);
}

bool MakeDirectories(const char* dir) {
    char path[PATH_MAX];
    if (snprintf(path, sizeof path, "%s", dir) >= int(sizeof path)) {
        return false;
    }
    for (char* p = path + 1; *p != 0; ++p) {
        if (*p == '/') {
            *p = 0;
            mkdir(path, 0777);
            *p = '/';
        }
    }
    mkdir(path, 0777);
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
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
    const char* bundle = argv[1];
    if (!MakeDirectories(bundle)) {
        fprintf(stderr, "bundle_sync: %s is not a directory\n", bundle);
        return 1;
    }
    File* files = nullptr;
    size_t count = 0, capacity = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        ok = ListFiles(argv[i], &files, &count, &capacity) && ok;
    }
    qsort(files, count, sizeof(File), ByName);
    int added = 0;
    for (size_t i = 0; i < count; ++i) {
        const File& file = files[i];
        if (i > 0 && strcmp(files[i - 1].name, file.name) == 0) {
            fprintf(stderr, "bundle_sync: %s and %s both hold %s\n", files[i - 1].dir, file.dir,
                    file.name);
            ok = false;
            continue;
        }
        char made[PATH_MAX], target[PATH_MAX];
        if (!Join(made, file.dir, "", file.name, "") || !Join(target, bundle, "", file.name, "")) {
            fprintf(stderr, "bundle_sync: the path of %s is too long\n", file.name);
            ok = false;
            continue;
        }
        const int in = open(made, O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (in < 0 || fstat(in, &st) != 0) {
            fprintf(stderr, "bundle_sync: cannot read %s: %s\n", made, strerror(errno));
            ok = false;
        } else if (!SameBytes(in, st.st_size, target)) {
            const bool existed = lstat(target, &st) == 0;
            if (!Copy(in, bundle, file.name)) {
                ok = false;
            } else if (existed) {
                printf("bundle: %s differed from what the build made; written again\n", file.name);
            } else {
                ++added;
            }
        }
        if (in >= 0) {
            close(in);
        }
    }
    if (added > 0) {
        printf("bundle: %d file%s written into %s\n", added, added == 1 ? "" : "s", bundle);
    }
    for (size_t i = 0; i < count; ++i) {
        free(files[i].name);
    }
    free(files);
    return ok ? 0 : 1;
}
