/*
 * Opens the profile database at "<dataDir>/defaults.sqlite3" through the given store and turns
 * each problem the store reports into an alert title and message for the player. A damaged file is
 * renamed by MoveAside, with its "-wal" and "-shm" files, and the store is opened again on the now
 * free path. If the rename or that second open fails, the case falls through to the message used
 * for a damaged read-only file. Locked and all other problems touch no file and return with bOpen
 * false.
 */
#include "storage/DefaultsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/system/Log.h"

namespace {

constexpr const char* kDefaultsFile = "defaults.sqlite3";
constexpr const char* kNotSaved = " This session's progress will not be saved.";

// SQLite's files beside the database.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm"};

// lstat rather than stat: a symbolic link counts as present even when it points nowhere, so a name
// held by a link is never taken.
bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string MoveAside(const std::string& path) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    // The format gives 15 characters for a four-digit year, well inside the 32-byte buffer.
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string target = path + ".damaged-" + stamp;
    // With the stamped name taken, the next tries are "<stamp>-2", then "<stamp>-3", until lstat
    // finds no entry.
    for (int n = 2; Exists(target); ++n) {
        target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    // An empty result is how OpenDefaultsFile learns the file was not moved and so must not be
    // recreated.
    if (rename(path.c_str(), target.c_str()) != 0) {
        sys::Log("profile: cannot move %s aside: %s", path.c_str(), strerror(errno));
        return {};
    }
    // Its log belongs to it, not to the new file.
    for (const char* suffix : kCompanionSuffixes) {
        // A companion that fails to move is only logged; the main file has moved, so the target is
        // still returned.
        if (Exists(path + suffix) &&
            rename((path + suffix).c_str(), (target + suffix).c_str()) != 0) {
            sys::Log("profile: cannot move %s%s aside: %s", path.c_str(), suffix, strerror(errno));
        }
    }
    return target;
}

DefaultsOpening OpenDefaultsFile(const std::string& dataDir, SqliteKeyValueStore* store,
                                 SqliteKeyValueStore::Access mode) {
    const std::string path = dataDir + "/" + kDefaultsFile;
    DefaultsOpening opening;
    // The requested mode applies to this first open only.
    opening.bOpen = store->Open(path, mode);
    if (opening.bOpen) {
        if (!store->IsWritable()) {
            opening.alertTitle = "Profile read-only";
            opening.alertMessage =
                std::string("Your saved profile cannot be written. It is left as it is.") +
                kNotSaved;
        }
        return opening;
    }
    // The alert has room for three lines: the path, if any, comes last.
    switch (store->LastProblem()) {
        case SqliteKeyValueStore::Problem::Damaged: {
            const std::string aside = MoveAside(path);
            // The reopen passes no mode, so it uses whatever Open takes by default.
            if (!aside.empty() && store->Open(path)) {
                sys::Log("profile: the damaged profile is kept as %s; a new one starts",
                         aside.c_str());
                opening.bOpen = true;
                opening.bStartedNew = true;
                opening.alertTitle = "Profile damaged";
                opening.alertMessage = "A new profile starts. The old one is kept as " + aside;
                break;
            }
            // Reached when the move or the reopen failed: the player gets the "left as it is"
            // message and bOpen stays false.
            [[fallthrough]];
        }
        case SqliteKeyValueStore::Problem::DamagedReadOnly:
            // One that cannot be written is never moved: it stays for the
            // player to look at.
            opening.alertTitle = "Profile damaged";
            opening.alertMessage =
                std::string("Your saved profile cannot be read. It is left as it is.") + kNotSaved;
            break;
        case SqliteKeyValueStore::Problem::Locked:
            opening.alertTitle = "Profile in use";
            opening.alertMessage =
                std::string("Another program holds your saved profile. It is left as it is.") +
                kNotSaved;
            break;
        // Every other Problem value lands here; only this message names the folder, as the last of
        // its lines.
        default:
            opening.alertTitle = "Profile not kept";
            opening.alertMessage = std::string("Your profile cannot be opened.") + kNotSaved +
                                   " Its folder: " + dataDir;
            break;
    }
    // Reached with bOpen true only after a damaged file was replaced by a new one.
    if (!opening.bOpen) {
        sys::Log("profile: no store; this session's progress will not be kept");
    }
    return opening;
}
