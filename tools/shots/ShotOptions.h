#pragma once
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

// The screenshot tools' command line and file names.

struct ShotSize {
    int w, h;
};

// [output-dir] [WxH ...]
struct ShotOptions {
    std::string dir;
    std::vector<ShotSize> sizes;

    // Reads the command line, falling back to the defaults, and makes the
    // output folder; false after a message on a malformed size.
    bool Read(int argc, char** argv, const char* defaultDir,
              std::initializer_list<ShotSize> defaultSizes) {
        dir = argc > 1 ? argv[1] : defaultDir;
        sizes.clear();
        for (int i = 2; i < argc; ++i) {
            ShotSize sz{};
            if (sscanf(argv[i], "%dx%d", &sz.w, &sz.h) != 2 || sz.w <= 0 || sz.h <= 0) {
                fprintf(stderr, "bad size %s (want WxH)\n", argv[i]);
                return false;
            }
            sizes.push_back(sz);
        }
        if (sizes.empty()) {
            sizes = defaultSizes;
        }
        // A folder that cannot be made shows up as the first file not written.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return true;
    }
};

// "<dir>/<name>-<w>x<h>.png"
inline std::string ShotFile(const std::string& dir, const char* name, ShotSize size) {
    char file[512];
    snprintf(file, sizeof file, "%s/%s-%dx%d.png", dir.c_str(), name, size.w, size.h);
    return file;
}
