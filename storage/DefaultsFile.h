#pragma once
#include <string>

#include "storage/SqliteKeyValueStore.h"

// The profile's file in the data directory, opened so that no saved profile
// is ever lost: a damaged file is moved aside under a dated name and a new
// one started; a file that is locked by another program or cannot be written
// is left as it is, and this session's progress is then not kept.
struct DefaultsOpening {
    // The store holds the profile to load (perhaps for reading only).
    bool bOpen = false;
    // A new file replaced a damaged one: the new profile is saved at once.
    bool bStartedNew = false;
    // For the player when something went wrong; empty otherwise. Holds
    // paths of the data directory only, never a secret.
    std::string alertTitle;
    std::string alertMessage;
};

// Access::ReadOnly: this session must not write the profile (it holds no
// lock on the directory); it is read and played all the same.
DefaultsOpening OpenDefaultsFile(
    const std::string& dataDir, SqliteKeyValueStore* store,
    SqliteKeyValueStore::Access mode = SqliteKeyValueStore::Access::ReadWrite);

// Moves the file (and its write-ahead log) to "<path>.damaged-YYYYMMDD-HHMMSS",
// a free name. The new path, or empty when it could not be moved.
std::string MoveAside(const std::string& path);
