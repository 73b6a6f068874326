#pragma once
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// A small tmpfs of its own for one test, to make a disk full or a file
// system read-only for real. Mounting needs root: without it `mounted` is
// false and the test says it cannot run here.
struct TmpfsMount {
    std::string path;
    bool mounted = false;

    explicit TmpfsMount(const char* options = "size=64k") {
        char tmpl[] = "/tmp/velkurano-tmpfs-XXXXXX";
        path = mkdtemp(tmpl);
        mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    }
    ~TmpfsMount() {
        if (mounted) {
            umount2(path.c_str(), MNT_DETACH);
        }
        rmdir(path.c_str());
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool RemountReadOnly() {
        return mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Writes a filler file until no byte is left.
    void Fill() {
        FILE* f = fopen((path + "/filler").c_str(), "w");
        if (f == nullptr) {
            return;
        }
        setvbuf(f, nullptr, _IONBF, 0);
        const char block[512] = {};
        while (fwrite(block, 1, sizeof block, f) == sizeof block) {
        }
        while (fputc(0, f) != EOF) {
        }
        fclose(f);
    }
};
