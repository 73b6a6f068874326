/*
 * Converts record values between tree form and the flat leaf strings stored in Redis hashes, reads
 * and writes the change messages published for a record, and builds key names and index members.
 * FlattenValue and EncodeLeaf turn a write into leaves. BuildRecord and DecodeLeaf rebuild a tree
 * from stored leaves, skipping the mark fields and counting malformed leaves. ParseEvent and
 * FormatEvent use length-prefixed pieces, so paths and values may contain spaces or colons.
 * IndexMember and IndexMemberKey map a key to a sortable member and back.
 */
#include "db/RedisRecordCodec.h"

#include <charconv>
#include <cstdio>

#include "db/DatabasePath.h"

namespace db::redis {

// Nulls and nodes return false and leave out untouched, so FlattenValue stores no field for them.
bool EncodeLeaf(const DbValue& value, std::string* out) {
    if (value.IsInteger()) {
        *out = "i" + std::to_string(value.AsInteger());
        return true;
    }
    if (value.IsString()) {
        *out = "s" + value.AsString();
        return true;
    }
    return false;
}

// "s" alone decodes as the empty string. An "i" with no digits is refused.
bool DecodeLeaf(std::string_view encoded, DbValue* value) {
    if (encoded.empty()) {
        return false;
    }
    std::string_view body = encoded.substr(1);
    if (encoded[0] == 's') {
        *value = DbValue::String(std::string(body));
        return true;
    }
    // 20 characters is just enough for "-9223372036854775808", the longest int64. from_chars still
    // rejects out-of-range values and trailing bytes.
    if (encoded[0] != 'i' || body.empty() || body.size() > 20) {
        return false;
    }
    int64_t n = 0;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), n);
    if (error != std::errc() || end != body.data() + body.size()) {
        return false;
    }
    *value = DbValue::Integer(n);
    return true;
}

// For example, {Live: 1, To: {3: "x"}} at sub "" gives ("Live", "i1") and ("To/3", "sx"). Null
// leaves and empty nodes add no field.
void FlattenValue(const DbValue& value, const std::string& sub, std::vector<Leaf>* leaves) {
    if (value.IsNode()) {
        for (const auto& [key, child] : value.children()) {
            FlattenValue(child, sub.empty() ? key : sub + "/" + key, leaves);
        }
        return;
    }
    std::string encoded;
    if (EncodeLeaf(value, &encoded)) {
        leaves->emplace_back(sub, std::move(encoded));
    }
}

DbValue BuildRecord(const std::vector<Leaf>& leaves, int* rejected) {
    DbValue record;
    std::vector<std::string> keys;
    for (const Leaf& leaf : leaves) {
        DbValue value;
        // Mark fields are server bookkeeping, not tree content, so they are skipped without
        // counting as rejected.
        if (leaf.first == kVersionField || leaf.first == kJoinedField ||
            leaf.first == kCountField) {
            continue;
        }
        // A field is kept only if JoinPath rebuilds it exactly from its split keys.
        if (!SplitPath(leaf.first, &keys) || JoinPath(keys) != leaf.first ||
            !DecodeLeaf(leaf.second, &value)) {
            ++*rejected;
            continue;
        }
        record.Put(leaf.first, std::move(value));
    }
    return record;
}

namespace {

// Reads "<n>:" and then n bytes.
bool ReadCounted(std::string_view* in, std::string* out) {
    size_t colon = in->find(':');
    // The prefix must be 1 to 10 digits. A colon at position 0 means there are no digits.
    if (colon == std::string_view::npos || colon == 0 || colon > 10) {
        return false;
    }
    size_t n = 0;
    auto [end, error] = std::from_chars(in->data(), in->data() + colon, n);
    // n is checked against the bytes left after the colon, so substr never runs short. For
    // example, "3:abcd" reads "abc" and leaves "d".
    if (error != std::errc() || end != in->data() + colon || n > in->size() - colon - 1) {
        return false;
    }
    out->assign(in->substr(colon + 1, n));
    in->remove_prefix(colon + 1 + n);
    return true;
}

void AppendCounted(std::string* out, std::string_view text) {
    *out += std::to_string(text.size());
    *out += ':';
    *out += text;
}

}  // namespace

bool ParseEvent(std::string_view message, RecordEvent* event) {
    size_t space = message.find(' ');
    if (space == std::string_view::npos || space == 0) {
        return false;
    }
    // The version is the positive decimal before the first space. Zero, a sign or other text
    // fails.
    auto [end, error] = std::from_chars(message.data(), message.data() + space, event->version);
    if (error != std::errc() || end != message.data() + space || event->version <= 0) {
        return false;
    }
    message.remove_prefix(space + 1);
    if (!ReadCounted(&message, &event->sub)) {
        return false;
    }
    event->leaves.clear();
    // Leaves come in field/value pairs. A trailing field with no value fails the whole parse.
    while (!message.empty()) {
        Leaf leaf;
        if (!ReadCounted(&message, &leaf.first) || !ReadCounted(&message, &leaf.second)) {
            return false;
        }
        event->leaves.push_back(std::move(leaf));
    }
    return true;
}

std::string FormatEvent(const RecordEvent& event) {
    // Version 7, sub "Live" and leaf ("Live", "i1") give "7 4:Live4:Live2:i1".
    std::string out = std::to_string(event.version) + " ";
    AppendCounted(&out, event.sub);
    for (const Leaf& leaf : event.leaves) {
        AppendCounted(&out, leaf.first);
        AppendCounted(&out, leaf.second);
    }
    return out;
}

std::string LoggedPath(std::string_view path) {
    constexpr std::string_view kProfiles = "Profiles/";
    // Paths outside "Profiles/" pass unchanged. "Profiles/abc/Name" becomes
    // "Profiles/(copy)/Name".
    if (path.substr(0, kProfiles.size()) != kProfiles) {
        return std::string(path);
    }
    size_t end = path.find('/', kProfiles.size());
    return std::string(kProfiles) + "(copy)" +
           std::string(end == std::string_view::npos ? "" : path.substr(end));
}

std::string RecordKey(std::string_view prefix, std::string_view top, std::string_view record) {
    std::string key(prefix);
    // Prefix "vk", top "Rooms" and record "5" give "vk:{Rooms/5}".
    key += ":{";
    key += top;
    key += '/';
    key += record;
    key += '}';
    return key;
}

std::string IndexKey(std::string_view prefix, std::string_view top) {
    std::string key(prefix);
    key += ":{";
    key += top;
    key += "}:index";
    return key;
}

void AddIndexArguments(const std::vector<std::string>& keys, const DbValue& value,
                       std::vector<std::string>* args) {
    // Only records exactly kRecordDepth deep under "Waiting" whose "room" is a string add an
    // argument.
    if (keys.size() == kRecordDepth && keys[0] == "Waiting" && value.At("room").IsString()) {
        args->push_back(value.At("room").AsString());
    }
}

std::string IndexMember(std::string_view key) {
    int32_t n = 0;
    if (IsIntegerLikeKey(key, &n)) {
        char hex[16];
        // Adding 2^31 maps the int32 range onto 0..2^32-1 in order. So -2147483648 gives
        // "I00000000", 0 gives "I80000000" and 5 gives "I80000005".
        snprintf(hex, sizeof hex, "I%08x", uint32_t(int64_t(n) + 2147483648LL));
        return hex;
    }
    return "S" + std::string(key);
}

bool IndexMemberKey(std::string_view member, std::string* key) {
    if (member.size() == 9 && member[0] == 'I') {
        uint32_t offset = 0;
        auto [end, error] =
            std::from_chars(member.data() + 1, member.data() + member.size(), offset, 16);
        if (error != std::errc() || end != member.data() + member.size()) {
            return false;
        }
        *key = std::to_string(int64_t(offset) - 2147483648LL);
        // Re-encoding refuses other spellings, such as the uppercase hex digits that from_chars
        // accepts but snprintf never writes.
        return IndexMember(*key) == member;  // only the canonical spelling
    }
    // Integer-like keys after "S" are refused, since IndexMember always writes them as "I"
    // members.
    if (member.size() > 1 && member[0] == 'S' && IsValidKey(member.substr(1)) &&
        !IsIntegerLikeKey(member.substr(1))) {
        key->assign(member.substr(1));
        return true;
    }
    return false;
}

}  // namespace db::redis
