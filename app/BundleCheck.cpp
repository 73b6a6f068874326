#include "app/BundleCheck.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/graphics/AtlasLayout.h"
#include "engine/system/Log.h"
#include "engine/system/ResourcePath.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

bool CheckBundle() {
    const std::string dir = sys::BundleDirectory();
    std::string missing;
    auto need = [&](const char* name) {
        if (GetResourcePath(name, nullptr) == nullptr) {
            missing += (missing.empty() ? "" : ", ") + std::string(name);
        }
    };
    need("en.strings");
    for (const atlas::AtlasInfo& a : atlas::atlases) {
        need(a.file);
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
