/*
 * Checks database paths and keys, splits paths into keys, relates two paths and makes time-ordered
 * keys for new children. SplitPath and JoinPath turn a path into its normal form, with no empty
 * segments. PathsOverlap and RelativePath decide whether a change concerns an observer and where
 * below it the change lies. KeyGenerator writes the millisecond time as 8 base-64 digits of an
 * ascending alphabet, followed by 12 random digits, and GeneratedKeyTimeMs reads those 8 digits
 * back.
 */
#include "db/DatabasePath.h"

#include <algorithm>
#include <chrono>

namespace db {
namespace {

// Ascending ASCII, so generated keys compare in time order as byte strings.
constexpr char kKeyAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

}  // namespace

bool IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) {
        return false;
    }
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '.' || c == '#' || c == '$' || c == '[' ||
            c == ']') {
            return false;
        }
    }
    return true;
}

bool SplitPath(std::string_view path, std::vector<std::string>* keys) {
    keys->clear();
    if (path.size() > kMaxPathBytes) {
        return false;
    }
    // Slashes plus one is an upper bound on the number of keys, since empty segments are dropped.
    keys->reserve(std::count(path.begin(), path.end(), '/') + 1);
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view key = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty segments from leading, trailing or doubled slashes are skipped, so "/a//b/" gives
        // {"a", "b"}.
        if (key.empty()) {
            continue;
        }
        if (!IsValidKey(key)) {
            return false;
        }
        keys->emplace_back(key);
    }
    return true;
}

std::string JoinPath(const std::vector<std::string>& keys, size_t begin, size_t end) {
    std::string out;
    for (size_t i = begin; i < keys.size() && i < end; ++i) {
        if (!out.empty()) {
            out += '/';
        }
        out += keys[i];
    }
    return out;
}

bool HasValidKeys(const DbValue& value) {
    for (const auto& [key, child] : value.children()) {
        if (!IsValidKey(key) || !HasValidKeys(child)) {
            return false;
        }
    }
    return true;
}

bool PathsOverlap(std::string_view a, std::string_view b) {
    std::string_view shorter = a.size() <= b.size() ? a : b;
    std::string_view longer = a.size() <= b.size() ? b : a;
    // The empty path is the root and overlaps every path.
    if (shorter.empty()) {
        return true;
    }
    // The shorter path must end at a key boundary, so "Gaming/ab" does not overlap "Gaming/a" but
    // "Gaming/a/x" does.
    return longer.substr(0, shorter.size()) == shorter &&
           (longer.size() == shorter.size() || longer[shorter.size()] == '/');
}

std::string_view RelativePath(std::string_view path, std::string_view base) {
    if (base.empty()) {
        return path;
    }
    // An equal or shorter path gives "". Otherwise the slash that follows base is skipped, so
    // ("a/b/c", "a") gives "b/c".
    if (path.size() <= base.size()) {
        return {};
    }
    return path.substr(base.size() + 1);
}

KeyGenerator::KeyGenerator() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())};
    random_.seed(seed);
}

std::string KeyGenerator::Next(int64_t unixMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (unixMs <= lastMs_) {
        // Same (or earlier) millisecond: keep the time part and count the
        // random part up, so keys of one client stay ordered and distinct.
        unixMs = lastMs_;
        int i = 11;
        // The 12 random digits count up as one base-64 number from the right: trailing 63s wrap to
        // 0 and the next digit up is incremented.
        while (i >= 0 && randomDigits_[i] == 63) {
            randomDigits_[i] = 0;
            --i;
        }
        if (i >= 0) {
            ++randomDigits_[i];
        }
    } else {
        for (int& digit : randomDigits_) {
            digit = int(random_() % 64);
        }
    }
    lastMs_ = unixMs;
    char key[21];
    int64_t t = unixMs;
    // Eight base-64 digits, most significant first, hold 2^48 ms (about 8900 years). For example,
    // unixMs 64 gives digits 0,...,0,1,0, which is "------0-".
    for (int i = 7; i >= 0; --i) {
        key[i] = kKeyAlphabet[t % 64];
        t /= 64;
    }
    for (int i = 0; i < 12; ++i) {
        key[8 + i] = kKeyAlphabet[randomDigits_[i]];
    }
    // Twenty characters never fit a 32-bit integer, but the rule is the
    // caller's guarantee, so it is kept explicit.
    if (IsIntegerLikeKey(std::string_view(key, 20))) {
        key[19] = 'z';
    }
    key[20] = 0;
    return std::string(key, 20);
}

bool IsGeneratedKey(std::string_view key) {
    if (key.size() != 20 || IsIntegerLikeKey(key)) {
        return false;
    }
    for (char c : key) {
        if (std::string_view(kKeyAlphabet).find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string LastKey(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

int64_t GeneratedKeyTimeMs(std::string_view key) {
    int64_t ms = 0;
    // A character outside the alphabet counts as digit 0, and a key shorter than 8 yields fewer
    // digits.
    for (size_t i = 0; i < 8 && i < key.size(); ++i) {
        const size_t digit = std::string_view(kKeyAlphabet).find(key[i]);
        ms = ms * 64 + int64_t(digit == std::string_view::npos ? 0 : digit);
    }
    return ms;
}

}  // namespace db
