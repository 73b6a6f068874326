#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

// A directory of its own for one test under /tmp, named after `kind`,
// removed afterwards with all it holds.
struct TempDir {
    std::string path;
    explicit TempDir(const std::string& kind = "velkurano-test") {
        std::string pattern = "/tmp/" + kind + "-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};
