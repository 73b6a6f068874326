/*
 * Works out who the local player is. The display name comes from the system account, and a random
 * id is kept in a file in the data directory so it stays the same across runs. CopyAlias copies an
 * alias into a fixed buffer with control bytes removed.
 */
#include "platform/PlayerIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/system/Log.h"
#include "engine/system/StringTable.h"

namespace {

constexpr const char* kIdFile = "player-id";

// Accepts 3 to 64 characters from letters, digits and ":._-". The generated "L:" ids, 18
// characters long, pass this test.
bool UsableId(const std::string& id) {
    return id.size() >= 3 && id.size() <= 64 &&
           id.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
               "0123456789:._-") == std::string::npos;
}

}  // namespace

std::string LoginName() {
    // Tries the account database first, then $USER, then the fixed name "Player".
    if (const passwd* entry = getpwuid(getuid());
        entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != '\0') {
        return entry->pw_name;
    }
    if (const char* user = getenv("USER"); user != nullptr && user[0] != '\0') {
        return user;
    }
    return "Player";
}

std::string StablePlayerId(const std::string& dataDir) {
    const std::string path = dataDir + "/" + kIdFile;
    {
        std::ifstream file(path);
        std::string id;
        // Only the first line counts. A missing file falls through silently; an existing but
        // unusable one is logged and replaced.
        if (file && std::getline(file, id) && UsableId(id)) {
            return id;
        }
        if (file) {
            sys::Log("game network: %s holds no usable id; making a new one", path.c_str());
        }
    }
    std::random_device device;
    char id[32];
    // Two random 32-bit draws are formatted as 16 hex digits after "L:", for example
    // "L:0000002a000000ff".
    std::snprintf(id, sizeof id, "L:%08x%08x", device(), device());
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    // The id is written to a temporary file and renamed over the real one, so an interrupted write
    // leaves either the old file or the complete new one.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << "\n";
        if (!out.flush()) {
            sys::Log("game network: cannot keep the player id in %s", path.c_str());
            // An id that cannot be stored is still returned for this session, but the next start
            // will make a different one.
            return id;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        sys::Log("game network: cannot keep the player id in %s", path.c_str());
    }
    return id;
}

void CopyAlias(const std::string& alias, char* out, size_t size) {
    std::string clean;
    clean.reserve(alias.size());
    for (char c : alias) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Drops bytes below 0x20 and DEL; bytes 0x80 and above pass through, so multi-byte UTF-8
        // characters survive.
        if (byte >= 0x20 && byte != 0x7F) {
            clean += c;
        }
    }
    CopyUtf8(clean.c_str(), out, size);
}
