#include "services/PlayerIdentity.h"

#include <sys/stat.h>

#include <cstdio>
#include <random>

#include "engine/system/Log.h"
#include "engine/system/StringTable.h"
#include "platform/DataDirectory.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "services/GameNetworkReports.h"

namespace {

constexpr const char* kIdFile = "player-id";
constexpr const char* kCloudIdFile = "cloud-id";

bool UsableId(const std::string& id) {
    return id.size() >= 3 && UsableReportId(id);
}

// An id and its newline; far less than this.
constexpr size_t kMaxIdFileBytes = 4096;

// The id kept in `file` of the data directory, made once by `make`; a file
// that holds no usable id is replaced and the replacement logged. A file that
// cannot be read (a FIFO, a device, a directory, one far too large) is left
// as it is, and the session plays under an id of its own. The file is the
// user's alone: an older one readable by others is closed to them.
template <typename Make>
std::string KeptId(const std::string& dataDir, const char* file, const char* area,
                   bool (*usable)(const std::string&), Make make) {
    const std::string path = dataDir + "/" + file;
    const OutsideFile kept = ReadOutsideFile(path, kMaxIdFileBytes);
    if (kept.Read()) {
        const std::string id = kept.text.substr(0, kept.text.find('\n'));
        if (usable(id)) {
            struct stat status {};
            if (stat(path.c_str(), &status) == 0 && (status.st_mode & 077) != 0 &&
                chmod(path.c_str(), 0600) != 0) {
                sys::Log("%s: cannot close %s to other users", area, path.c_str());
            }
            return id;
        }
        sys::Log("%s: %s holds no usable id; making a new one", area, path.c_str());
    } else if (kept.status != OutsideFile::Status::Missing) {
        sys::Log("%s: %s %s; it is left as it is, and this session plays under a new id", area,
                 path.c_str(), kept.problem.c_str());
        return make();
    }
    const std::string id = make();
    std::string error;
    if (!MakeDataDirectory(dataDir, &error) || !ReplaceFile(path, id + "\n", 0600, &error)) {
        sys::Log("%s: cannot keep the id in %s: %s", area, path.c_str(), error.c_str());
    }
    return id;
}

}  // namespace

bool UsableCloudStoreId(const std::string& id) {
    return id.size() >= 16 && id.size() <= 64 &&
           id.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
               "0123456789-_") == std::string::npos;
}

std::string DefaultAlias(const std::string& playerId) {
    constexpr size_t kShown = 4;
    return "Player " + playerId.substr(playerId.size() > kShown ? playerId.size() - kShown : 0);
}

std::string StablePlayerId(const std::string& dataDir) {
    return KeptId(dataDir, kIdFile, "game network", UsableId, [] {
        std::random_device device;
        char id[32];
        std::snprintf(id, sizeof id, "L:%08x%08x", device(), device());
        return std::string(id);
    });
}

std::string StableCloudStoreId(const std::string& dataDir) {
    return KeptId(dataDir, kCloudIdFile, "profile", UsableCloudStoreId, [] {
        std::random_device device;
        char id[40];
        std::snprintf(id, sizeof id, "%08x%08x%08x%08x", device(), device(), device(), device());
        return std::string(id);
    });
}

void CopyAlias(const std::string& alias, char* out, size_t size) {
    std::string clean;
    clean.reserve(alias.size());
    for (char c : alias) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            clean += c;
        }
    }
    CopyUtf8(clean.c_str(), out, size);
}
