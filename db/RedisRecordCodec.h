#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/DatabaseValue.h"

// How values live on the Redis server. Each record (the subtree two keys
// below the root, e.g. one room) is one hash: a field per leaf, named by its
// path inside the record ("" for the record itself, "Live", "ToCreator/3"),
// holding "i<decimal>" or "s<text>", plus the marks the server keeps for
// itself: "#v", the record's version, and in a room "#j" once it had its
// joiner and "#n", a bound on its messages.
// Everything read back is outside input: any bytes must decode without harm.
namespace db::redis {

// A stored leaf: its path inside the record and its encoded value.
using Leaf = std::pair<std::string, std::string>;

constexpr std::string_view kVersionField = "#v";
constexpr std::string_view kJoinedField = "#j";
constexpr std::string_view kCountField = "#n";
constexpr size_t kMarkFields = 3;

// Integers and texts only; false for null and nodes.
bool EncodeLeaf(const DbValue& value, std::string* out);
bool DecodeLeaf(std::string_view encoded, DbValue* value);

// The leaves of value placed at sub (a path inside the record).
void FlattenValue(const DbValue& value, const std::string& sub, std::vector<Leaf>* leaves);
// The record's tree from its stored leaves; leaves with a bad path or value
// are left out and counted in rejected.
DbValue BuildRecord(const std::vector<Leaf>& leaves, int* rejected);

// One change of a record as the server publishes it: the version after the
// change, the path inside the record that changed, and the leaves now there.
struct RecordEvent {
    int64_t version = 0;
    std::string sub;
    std::vector<Leaf> leaves;
};
// "<version> <n>:<sub>" then "<n>:<field><n>:<value>" per leaf.
bool ParseEvent(std::string_view message, RecordEvent* event);
std::string FormatEvent(const RecordEvent& event);  // the same, for tests

// A path as the log shows it: the name of a profile copy is left out, since
// whoever knows it can reach the copy.
std::string LoggedPath(std::string_view path);

// Key names. One record's keys share the hash tag {top/record}, one tree's
// index shares {top}, so the layout runs on Redis Cluster unchanged.
std::string RecordKey(std::string_view prefix, std::string_view top, std::string_view record);
std::string IndexKey(std::string_view prefix, std::string_view top);
// What vk_index_add needs beyond the tree and record when a record written
// at keys with value appears: an offer's room.
void AddIndexArguments(const std::vector<std::string>& keys, const DbValue& value,
                       std::vector<std::string>* args);
// Index members sort in key order as byte strings: "I" and the 32-bit value
// offset to 8 hex digits for integer-like keys, "S" and the key for others.
std::string IndexMember(std::string_view key);
bool IndexMemberKey(std::string_view member, std::string* key);

}  // namespace db::redis
