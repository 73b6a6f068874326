/*
 * Turns bundle file names into full paths. The bundle directory is chosen lazily, on first use:
 * SetBundleDirectory's value wins, then the environment variable, then a "bundle" directory beside
 * the program. GetResourcePath rejects names that contain slashes. It then builds the path in one
 * of sixteen rotating static buffers and returns it only when that path is an existing regular
 * file.
 */
#include "engine/system/ResourcePath.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/system/Log.h"

namespace sys {
namespace {

char g_bundleDir[PATH_MAX];
bool g_bundleDirSet = false;

bool IsDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void FindDefaultBundle() {
    const char* env = getenv("VELKURANO_BUNDLE");
    if (env && *env) {
        snprintf(g_bundleDir, sizeof g_bundleDir, "%s", env);
        // Otherwise only the files that fail to load would say anything.
        if (!IsDirectory(g_bundleDir)) {
            Log("Bundle directory %s (VELKURANO_BUNDLE) does not exist", g_bundleDir);
        }
        return;
    }
    char exe[PATH_MAX];
    // One byte is kept free because readlink writes no terminator; when the link cannot be read,
    // the relative path "bundle" is used.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        snprintf(g_bundleDir, sizeof g_bundleDir, "bundle");
        return;
    }
    exe[n] = 0;
    // Cutting at the last slash leaves the program's directory, so /opt/game/run becomes
    // /opt/game/bundle.
    char* slash = strrchr(exe, '/');
    if (slash) {
        *slash = 0;
    }
    if (snprintf(g_bundleDir, sizeof g_bundleDir, "%s/bundle", exe) >=
        static_cast<int>(sizeof g_bundleDir)) {
        // A cut path would name some other directory.
        Log("The program's directory %s is too long for a bundle path", exe);
        snprintf(g_bundleDir, sizeof g_bundleDir, "bundle");
    }
}

}  // namespace

const char* BundleDirectory() {
    if (!g_bundleDirSet) {
        FindDefaultBundle();
        g_bundleDirSet = true;
    }
    return g_bundleDir;
}

void SetBundleDirectory(const char* directory) {
    if (directory) {
        snprintf(g_bundleDir, sizeof g_bundleDir, "%s", directory);
        g_bundleDirSet = true;
    } else {
        // The next BundleDirectory call runs the default search again, so it reads the environment
        // variable afresh.
        g_bundleDirSet = false;
    }
}

}  // namespace sys

const char* GetResourcePath(const char* name, const char* type) {
    if (!name || !*name) {
        return nullptr;
    }
    // Bundle names are plain file names: nothing may reach outside the bundle.
    if (strchr(name, '/') || strcmp(name, "..") == 0 || strcmp(name, ".") == 0 ||
        (type && strchr(type, '/'))) {
        return nullptr;
    }
    // The buffers are used in turn, so a returned path is overwritten only by the sixteenth call
    // after it.
    static char paths[16][PATH_MAX];
    static int next = 0;
    char* path = paths[next];
    next = (next + 1) % 16;
    int len = (type && *type)
                  ? snprintf(path, PATH_MAX, "%s/%s.%s", sys::BundleDirectory(), name, type)
                  : snprintf(path, PATH_MAX, "%s/%s", sys::BundleDirectory(), name);
    if (len < 0 || len >= PATH_MAX) {
        return nullptr;
    }
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        return nullptr;
    }
    return path;
}
