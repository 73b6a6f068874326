#pragma once
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "tools/cli/ToolArguments.h"

// The screenshot tools' command line and file names.

struct ShotSize {
    int w, h;
};

// [output-dir] [WxH ...]
struct ShotOptions {
    std::string dir;
    std::vector<ShotSize> sizes;

    // Reads the command line, falling back to the defaults, and makes the
    // output folder. -1 to go on, or the status to end with: 0 after the
    // usage was asked for, 2 after a message on a bad command line.
    int Read(int argc, char** argv, const char* tool, const char* about, const char* defaultDir,
             std::initializer_list<ShotSize> defaultSizes) {
        const ToolArguments args =
            ReadToolArguments(argc, argv, tool, "[OUTPUT-DIR] [WxH ...]", about, {}, 0, -1);
        if (args.status >= 0) {
            return args.status;
        }
        dir = args.operands.empty() ? defaultDir : args.operands[0];
        sizes.clear();
        for (size_t i = 1; i < args.operands.size(); ++i) {
            ShotSize sz{};
            if (sscanf(args.operands[i].c_str(), "%dx%d", &sz.w, &sz.h) != 2 || sz.w <= 0 ||
                sz.h <= 0) {
                fprintf(stderr, "%s: bad size %s (want WxH)\n", tool,
                        toolargs::Shown(args.operands[i]).c_str());
                return 2;
            }
            sizes.push_back(sz);
        }
        if (sizes.empty()) {
            sizes = defaultSizes;
        }
        // A folder that cannot be made shows up as the first file not written.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return -1;
    }
};

// "<dir>/<name>-<w>x<h>.png"
inline std::string ShotFile(const std::string& dir, const char* name, ShotSize size) {
    char file[512];
    snprintf(file, sizeof file, "%s/%s-%dx%d.png", dir.c_str(), name, size.w, size.h);
    return file;
}
