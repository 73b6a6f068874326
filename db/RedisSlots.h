#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct redisReply;

// What a Redis client needs to find the node that holds a key: the cluster's
// key slots, the redirections a node answers with, and the primary a
// sentinel names. Every reply read here is outside input: a malformed one is
// refused, never trusted.
namespace db::redis {

inline constexpr int kSlotCount = 16384;

struct NodeAddress {
    std::string host;
    int port = 0;

    std::string Name() const { return host + ":" + std::to_string(port); }
    // As the user types it: an IPv6 host in brackets, "[::1]:6379".
    std::string Written() const {
        return host.find(':') != std::string::npos ? "[" + host + "]:" + std::to_string(port)
                                                   : Name();
    }
    bool operator==(const NodeAddress&) const = default;
};

// CRC16/XMODEM, the checksum Redis Cluster hashes keys with.
uint16_t Crc16(std::string_view data);
// The slot of a key: of its hash tag (the text between the first "{" and
// the next "}") when that is not empty, else of the whole key.
int KeySlot(std::string_view key);

// "host:port" (the last colon splits, so IPv6 hosts work); false when the
// host is empty or holds a space or control byte, or the port is not 1-65535.
bool ParseNodeAddress(std::string_view text, NodeAddress* address);

struct SlotRange {
    int first = 0;
    int last = 0;
    NodeAddress primary;
};
// A CLUSTER SLOTS reply. An empty host means the node that answered, `asked`.
bool ParseClusterSlots(const redisReply* reply, const NodeAddress& asked,
                       std::vector<SlotRange>* ranges);

// "MOVED <slot> <host:port>" or "ASK <slot> <host:port>".
struct Redirect {
    bool ask = false;
    int slot = 0;
    NodeAddress to;
};
bool ParseRedirect(std::string_view error, Redirect* redirect);

// The answer to SENTINEL GET-MASTER-ADDR-BY-NAME: {host, port}; false for a
// null (unknown name) or malformed answer.
bool ParseSentinelPrimary(const redisReply* reply, NodeAddress* primary);

}  // namespace db::redis
