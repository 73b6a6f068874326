#pragma once
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "db/DatabaseValue.h"

namespace db {

// The path whose value events follow the client's own connection.
inline constexpr std::string_view kConnectedPath = ".info/connected";

constexpr size_t kMaxKeyBytes = 256;
constexpr size_t kMaxPathBytes = 768;
// Values are stored per record, the subtree two keys below the root; writes
// and observers address a record or a place inside one.
constexpr size_t kRecordDepth = 2;

// A key is 1..256 bytes without '/', '.', '#', '$', '[', ']' or control bytes.
bool IsValidKey(std::string_view key);
// Splits "a/b/c" (extra slashes ignored) into checked keys; false when a key
// is not valid or the path is too long.
bool SplitPath(std::string_view path, std::vector<std::string>* keys);
// The last key of a path ("a/b/c" gives "c").
std::string LastKey(std::string_view path);
std::string JoinPath(const std::vector<std::string>& keys, size_t begin = 0, size_t end = SIZE_MAX);
// Every key inside a value (a node's children, recursively) is valid.
bool HasValidKeys(const DbValue& value);
// True when one path is the other or lies below it.
bool PathsOverlap(std::string_view a, std::string_view b);
// The part of path below base ("" when equal); base must be a prefix.
std::string_view RelativePath(std::string_view path, std::string_view base);

// Keys for new children: 20 characters, 8 of time then 12 random, so keys
// sort in creation order; keys made in one millisecond count upwards.
class KeyGenerator {
public:
    KeyGenerator();
    std::string Next(int64_t unixMs);

private:
    std::mutex mutex_;
    std::mt19937_64 random_;
    int64_t lastMs_ = -1;
    int randomDigits_[12] = {};
};

// 20 characters of the generator's alphabet, not integer-like.
bool IsGeneratedKey(std::string_view key);
// The Unix time in ms a generated key was made at, by its maker's clock.
int64_t GeneratedKeyTimeMs(std::string_view key);

}  // namespace db
