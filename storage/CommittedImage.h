#pragma once
#include <string>

// An SQLite file as its last commit left it, read into memory without
// writing anything or taking a lock: the file with the committed frames of
// its write-ahead log ("<path>-wal") laid over it, marked as a file without
// a log. For a profile that cannot be written (a read-only file, directory
// or file system), where SQLite could not make the log's index beside it and
// would read the file without the saves still in the log.
//
// False, with the reason in `why`, when the file or its log cannot be read
// (missing, not a regular file, no access, too large for a profile).
bool ReadCommittedImage(const std::string& path, std::string* image, std::string* why);
