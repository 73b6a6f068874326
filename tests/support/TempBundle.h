#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/system/ResourcePath.h"
#include "platform/Screenshot.h"

// A throw-away bundle directory for a test: files written into it are found by
// GetResourcePath until it goes out of scope.
struct TempBundle {
    std::string dir;

    TempBundle() {
        char pattern[] = "/tmp/velkurano-bundle-XXXXXX";
        if (mkdtemp(pattern)) {
            dir = pattern;
        }
        sys::SetBundleDirectory(dir.c_str());
    }
    ~TempBundle() {
        sys::SetBundleDirectory(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    TempBundle(const TempBundle&) = delete;
    TempBundle& operator=(const TempBundle&) = delete;

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Writes an RGBA8 image (row 0 = top, straight alpha) as a PNG.
    bool AddPng(const std::string& name, int w, int h, const std::vector<unsigned char>& rgba) {
        return WritePng(Path(name).c_str(), w, h, rgba.data());
    }
    // An image of one colour.
    bool AddSolidPng(const std::string& name, int w, int h, unsigned char r, unsigned char g,
                     unsigned char b, unsigned char a) {
        std::vector<unsigned char> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = a;
        }
        return AddPng(name, w, h, px);
    }
    // Any bytes, for files that are not what their name says.
    bool AddFile(const std::string& name, const std::string& bytes) {
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
        return bool(out);
    }
};
