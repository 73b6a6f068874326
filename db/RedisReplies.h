#pragma once

struct redisReader;

// The client's replies, built by the protocol reader with one allocation
// per value: a string's bytes and an array's element slots sit right after
// the value itself. The library's own builder takes two per value, zeroed
// ones, which skip the allocator's per-thread cache; a client handles a few
// dozen values per message.
namespace db::redis {

// Makes a reader build replies this way; call before it reads.
void UseCompactReplies(redisReader* reader);

// Frees a reply read from such a context (never one built otherwise).
void FreeCompactReply(void* reply);

}  // namespace db::redis
