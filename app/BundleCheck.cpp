#include "app/BundleCheck.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game/StartupStrings.h"
#include "engine/graphics/AtlasLayout.h"
#include "engine/graphics/ImageDecoder.h"
#include "engine/system/Log.h"
#include "engine/system/ResourcePath.h"
#include "engine/system/StringTable.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Whether a PNG file is whole: its signature, a sound header first, and every
// chunk up to IEND present with a matching checksum. The workers decode the
// pixels later; this inflates nothing and reads bytes the decoder then finds
// in the page cache, so it costs about a millisecond for all the atlases.
bool PngIsWhole(const char* path, std::string* why) {
    FILE* f = fopen(path, "rb");
    if (f == nullptr) {
        *why = strerror(errno);
        return false;
    }
    // Read whole at once, at its size.
    struct stat st;
    std::vector<unsigned char> data;
    bool read = fstat(fileno(f), &st) == 0 && st.st_size <= kMaxImageFileBytes;
    if (read) {
        data.resize(size_t(st.st_size));
        read = fread(data.data(), 1, data.size(), f) == data.size() && fgetc(f) == EOF;
    }
    fclose(f);
    if (!read) {
        *why = "it cannot be read whole or is too large";
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < sizeof kSignature || memcmp(data.data(), kSignature, 8) != 0) {
        *why = "it is not a PNG image";
        return false;
    }
    size_t at = sizeof kSignature;
    bool header = false;
    bool pixels = false;
    for (;;) {
        if (data.size() - at < 12) {
            *why = "it is cut short";
            return false;
        }
        const uint32_t length = BigEndian32(&data[at]);
        if (length > data.size() - at - 12) {
            *why = "it is cut short";
            return false;
        }
        const unsigned char* type = &data[at + 4];
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, uInt(length + 4));
        if (crc != BigEndian32(type + 4 + length)) {
            *why = "a chunk of it is damaged";
            return false;
        }
        if (!header) {
            // The first chunk is the header, of its one size.
            if (memcmp(type, "IHDR", 4) != 0 || length != 13 || BigEndian32(type + 4) == 0 ||
                BigEndian32(type + 8) == 0) {
                *why = "it has no image header";
                return false;
            }
            header = true;
        }
        pixels = pixels || memcmp(type, "IDAT", 4) == 0;
        at += 12 + length;
        if (memcmp(type, "IEND", 4) == 0) {
            break;
        }
    }
    if (!pixels) {
        *why = "it holds no pixels";
        return false;
    }
    return true;
}

}  // namespace

bool CheckBundle() {
    const std::string dir = sys::BundleDirectory();
    std::string missing;
    auto miss = [&](const char* name) {
        missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
    // A string table without the first screens' keys, or an atlas that does
    // not decode, leaves the game as unable to show them as a missing file.
    if (GetResourcePath("en.strings", nullptr) == nullptr) {
        miss("en.strings");
    } else {
        // Loaded once here; the game keeps this table.
        LoadMainStringTable();
        std::string absent;
        int absentCount = 0;
        int keyCount = 0;
        auto need = [&](const char* key) {
            ++keyCount;
            if (strcmp(g_StringTable.Lookup(key, "\x01"), "\x01") == 0 && ++absentCount <= 3) {
                absent += (absent.empty() ? "" : ", ") + std::string(key);
            }
        };
        for (const char* key : kAbilityKeys) {
            need(key);
        }
        for (const char* key : kMessageKeys) {
            need(key);
        }
        for (const char* key : kProfilePageKeys) {
            need(key);
        }
        if (absentCount > 0) {
            sys::Log(
                "velkurano: en.strings in the bundle has no text for %s%s (%d of the %d keys "
                "the first screens use)",
                absent.c_str(), absentCount > 3 ? ", ..." : "", absentCount, keyCount);
            miss("en.strings");
        }
    }
    for (const atlas::AtlasInfo& a : atlas::atlases) {
        const char* path = GetResourcePath(a.file, nullptr);
        std::string why;
        if (path == nullptr) {
            miss(a.file);
        } else if (!PngIsWhole(path, &why)) {
            sys::Log("velkurano: %s in the bundle does not decode: %s", a.file, why.c_str());
            miss(a.file);
        }
    }
    if (missing.empty()) {
        return true;
    }
    if (Exists(dir)) {
        sys::Log("velkurano: cannot start: the game's bundle in %s has no %s", dir.c_str(),
                 missing.c_str());
    } else {
        sys::Log("velkurano: cannot start: there is no game bundle in %s", dir.c_str());
    }
    const char* env = getenv("VELKURANO_BUNDLE");
    // By default the bundle sits next to the program, in its build directory.
    const size_t slash = dir.find_last_of('/');
    const std::string build = slash == std::string::npos ? "." : dir.substr(0, slash);
    if (env != nullptr && *env != '\0') {
        sys::Log(
            "velkurano: VELKURANO_BUNDLE names that directory; unset it to use the bundle next "
            "to the program, or build one: cmake --build BUILD-DIRECTORY --target bundle");
    } else if (Exists(build + "/CMakeCache.txt")) {
        sys::Log(
            "velkurano: the bundle is made by the build next to the program: cmake --build %s "
            "--target bundle (./scripts/run.sh builds the game with its bundle)",
            build.c_str());
    } else {
        sys::Log(
            "velkurano: the bundle is looked for next to the program and made by its build: "
            "cmake --build BUILD-DIRECTORY --target bundle (./scripts/run.sh builds the game "
            "with its bundle)");
    }
    return false;
}
