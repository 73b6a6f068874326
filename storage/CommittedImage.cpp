#include "storage/CommittedImage.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/FileRead.h"

namespace {

// A profile is a few pages; anything near this is not one.
constexpr size_t kMaxBytes = 64u << 20;

constexpr uint32_t kLogMagic = 0x377f0682;  // the low bit: big-endian checksums
constexpr uint32_t kLogVersion = 3007000;
constexpr size_t kLogHeader = 32;
constexpr size_t kFrameHeader = 24;
constexpr size_t kFileHeader = 100;

uint32_t BigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t LittleEndian(const unsigned char* p) {
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// The log's running checksum, over 8 bytes at a time.
void AddChecksum(bool bigEndian, const unsigned char* data, size_t size, uint32_t sum[2]) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint32_t a = bigEndian ? BigEndian(data + i) : LittleEndian(data + i);
        const uint32_t b = bigEndian ? BigEndian(data + i + 4) : LittleEndian(data + i + 4);
        sum[0] += a + sum[1];
        sum[1] += b + sum[0];
    }
}

// The page size a file header names; 0 without a header.
uint32_t PageSizeOf(const std::string& image) {
    if (image.size() < kFileHeader) {
        return 0;
    }
    const uint32_t size = (uint32_t{static_cast<unsigned char>(image[16])} << 8) |
                          static_cast<unsigned char>(image[17]);
    return size == 1 ? 65536 : size;
}

// Lays the frames of every whole, committed transaction of `log` over
// `image`, as SQLite's own recovery of the log would: frames count up to the
// first one whose salt or checksum does not match (a torn or stale tail),
// and a transaction counts only with its commit frame. False when the commit
// would make the image too large.
bool ApplyCommittedLog(const std::string& log, std::string* image) {
    if (log.size() < kLogHeader) {
        return true;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(log.data());
    const uint32_t magic = BigEndian(bytes);
    const uint32_t pageSize = BigEndian(bytes + 8);
    if ((magic & ~1u) != kLogMagic || BigEndian(bytes + 4) != kLogVersion || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        return true;
    }
    const uint32_t filePageSize = PageSizeOf(*image);
    if (filePageSize != 0 && filePageSize != pageSize) {
        return true;
    }
    const bool bigEndian = (magic & 1u) != 0;
    uint32_t sum[2] = {0, 0};
    AddChecksum(bigEndian, bytes, 24, sum);
    if (sum[0] != BigEndian(bytes + 24) || sum[1] != BigEndian(bytes + 28)) {
        return true;
    }
    // Page number to the offset of its latest committed content.
    std::map<uint32_t, size_t> committed;
    std::vector<std::pair<uint32_t, size_t>> open;
    uint32_t pages = 0;
    for (size_t at = kLogHeader; log.size() - at >= kFrameHeader + pageSize;
         at += kFrameHeader + pageSize) {
        const unsigned char* frame = bytes + at;
        const uint32_t page = BigEndian(frame);
        if (page == 0 || memcmp(frame + 8, bytes + 16, 8) != 0) {
            break;
        }
        AddChecksum(bigEndian, frame, 8, sum);
        AddChecksum(bigEndian, frame + kFrameHeader, pageSize, sum);
        if (sum[0] != BigEndian(frame + 16) || sum[1] != BigEndian(frame + 20)) {
            break;
        }
        open.emplace_back(page, at + kFrameHeader);
        if (const uint32_t commitPages = BigEndian(frame + 4); commitPages != 0) {
            for (const auto& [number, offset] : open) {
                committed[number] = offset;
            }
            open.clear();
            pages = commitPages;
        }
    }
    if (pages == 0) {
        return true;
    }
    if (static_cast<uint64_t>(pages) * pageSize > kMaxBytes) {
        return false;
    }
    image->resize(static_cast<size_t>(pages) * pageSize, '\0');
    for (const auto& [page, offset] : committed) {
        if (page <= pages) {
            image->replace(static_cast<size_t>(page - 1) * pageSize, pageSize, log, offset,
                           pageSize);
        }
    }
    return true;
}

}  // namespace

bool ReadCommittedImage(const std::string& path, std::string* image, std::string* why) {
    OutsideFile file = ReadOutsideFile(path, kMaxBytes);
    if (!file.Read()) {
        *why = path + " " + file.problem;
        return false;
    }
    *image = std::move(file.text);
    OutsideFile log = ReadOutsideFile(path + "-wal", kMaxBytes);
    if (!log.Read() && log.status != OutsideFile::Status::Missing) {
        // Without its log the file may lack the latest saves, or hold half
        // of a checkpoint: not to be played as it stands.
        *why = path + "-wal " + log.problem;
        return false;
    }
    if (!ApplyCommittedLog(log.text, image)) {
        *why = path + "-wal: " + strerror(EFBIG);
        return false;
    }
    // Read from memory: no log, no index.
    if (image->size() >= kFileHeader && (*image)[19] == 2) {
        (*image)[18] = 1;
        (*image)[19] = 1;
    }
    return true;
}
