#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// Writes that report every failure (a full disk, a closed file system, a
// missing directory, a FIFO in the file's place that no program reads):
// false with the reason in `error`, nothing half-written left in the place
// of a file that was whole. None waits to open its file.

// Writes `size` bytes to `path`, created or truncated.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error);

// Writes `contents` to a temporary file beside `path` with the permission
// bits `mode`, flushes it to the disk and renames it over `path`: a reader
// sees the old file or the new one, never a part.
bool ReplaceFile(const std::string& path, const std::string& contents, mode_t mode,
                 std::string* error);

// Appends `text` to `path`, creating it with the permission bits `mode`.
bool AppendToFile(const std::string& path, const std::string& text, mode_t mode,
                  std::string* error);
