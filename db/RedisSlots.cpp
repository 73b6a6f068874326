/*
 * Turns Redis replies and key names into routing facts: the slot a key hashes to, the slot ranges
 * each cluster primary serves, the node a MOVED or ASK error points to, and the primary a sentinel
 * reports. The parsers share Text, ParseInt and ValidHost, so host and port rules match
 * everywhere, and each writes its output only after the whole input has passed.
 */
#include "db/RedisSlots.h"

#include <hiredis/hiredis.h>

#include <charconv>

namespace db::redis {
namespace {

// Only string and status replies carry text; a null, integer, array or nil reply reads as empty,
// which callers then refuse or replace.
std::string_view Text(const redisReply* reply) {
    return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS)
               ? std::string_view(reply->str, reply->len)
               : std::string_view();
}

// Refuses empty text, digits followed by anything else, and values outside min..max; from_chars
// takes a leading minus, so negatives fall to the min check, while a plus sign fails outright.
bool ParseInt(std::string_view text, int min, int max, int* out) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        return false;
    }
    *out = value;
    return true;
}

bool ValidHost(std::string_view host) {
    if (host.empty() || host.size() > 255) {
        return false;
    }
    for (char c : host) {
        // Rejects space, every control byte and DEL; bytes above 0x7f pass.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint16_t Crc16(std::string_view data) {
    uint16_t crc = 0;
    for (char c : data) {
        // Each byte enters the high half, then eight shifts fold in 0x1021 whenever a set top bit
        // falls out; empty input returns 0.
        crc ^= uint16_t(uint8_t(c)) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        }
    }
    return crc;
}

int KeySlot(std::string_view key) {
    size_t open = key.find('{');
    if (open != std::string_view::npos) {
        size_t close = key.find('}', open + 1);
        // A tag counts only when it holds at least one character: "user{42}:a" hashes "42", but
        // "{}x" hashes the whole key.
        if (close != std::string_view::npos && close > open + 1) {
            key = key.substr(open + 1, close - open - 1);
        }
    }
    // kSlotCount is a power of two, so masking with 16383 is the remainder by 16384.
    return Crc16(key) & (kSlotCount - 1);
}

bool ParseNodeAddress(std::string_view text, NodeAddress* address) {
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string_view host = text.substr(0, colon);
    // Both "[::1]:6379" and "::1:6379" give host "::1", since the last colon splits off the port.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    int port = 0;
    if (!ValidHost(host) || !ParseInt(text.substr(colon + 1), 1, 65535, &port)) {
        return false;
    }
    address->host = std::string(host);
    address->port = port;
    return true;
}

bool ParseClusterSlots(const redisReply* reply, const NodeAddress& asked,
                       std::vector<SlotRange>* ranges) {
    if (!reply || reply->type != REDIS_REPLY_ARRAY) {
        return false;
    }
    std::vector<SlotRange> parsed;
    for (size_t i = 0; i < reply->elements; ++i) {
        const redisReply* range = reply->element[i];
        // Elements past the third are ignored; one malformed range fails the whole reply and
        // leaves ranges untouched.
        if (!range || range->type != REDIS_REPLY_ARRAY || range->elements < 3) {
            return false;
        }
        const redisReply* first = range->element[0];
        const redisReply* last = range->element[1];
        const redisReply* node = range->element[2];
        if (!first || !last || first->type != REDIS_REPLY_INTEGER ||
            last->type != REDIS_REPLY_INTEGER || first->integer < 0 ||
            last->integer < first->integer || last->integer >= kSlotCount || !node ||
            node->type != REDIS_REPLY_ARRAY || node->elements < 2 || !node->element[1] ||
            node->element[1]->type != REDIS_REPLY_INTEGER || node->element[1]->integer < 1 ||
            node->element[1]->integer > 65535) {
            return false;
        }
        SlotRange slots;
        slots.first = int(first->integer);
        slots.last = int(last->integer);
        slots.primary.host = std::string(Text(node->element[0]));
        slots.primary.port = int(node->element[1]->integer);
        // A non-string host also lands here, because Text reads it as empty.
        if (slots.primary.host.empty() || slots.primary.host == "?") {
            slots.primary.host = asked.host;
        }
        if (!ValidHost(slots.primary.host)) {
            return false;
        }
        parsed.push_back(std::move(slots));
    }
    *ranges = std::move(parsed);
    return true;
}

bool ParseRedirect(std::string_view error, Redirect* redirect) {
    bool ask = error.substr(0, 4) == "ASK ";
    if (!ask && error.substr(0, 6) != "MOVED ") {
        return false;
    }
    error.remove_prefix(ask ? 4 : 6);
    size_t space = error.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    Redirect parsed;
    parsed.ask = ask;
    // Example: "MOVED 3999 cache:6381" gives ask false, slot 3999, host "cache", port 6381; a slot
    // of 16384 or more is refused.
    if (!ParseInt(error.substr(0, space), 0, kSlotCount - 1, &parsed.slot) ||
        !ParseNodeAddress(error.substr(space + 1), &parsed.to)) {
        return false;
    }
    *redirect = std::move(parsed);
    return true;
}

bool ParseSentinelPrimary(const redisReply* reply, NodeAddress* primary) {
    // A nil reply for an unknown name is not an array, so it fails here; the port arrives as a
    // string and is parsed like a written one.
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2) {
        return false;
    }
    std::string_view host = Text(reply->element[0]);
    int port = 0;
    if (!ValidHost(host) || !ParseInt(Text(reply->element[1]), 1, 65535, &port)) {
        return false;
    }
    primary->host = std::string(host);
    primary->port = port;
    return true;
}

}  // namespace db::redis
