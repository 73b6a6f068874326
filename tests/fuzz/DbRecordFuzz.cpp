// libFuzzer target for what a client decodes from the Redis server: stored
// records and published changes may have been written by anyone, and must
// decode into well-formed values without harm.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "db/RedisRecordCodec.h"

using namespace db::redis;

namespace {

// Stored values are stable: writing a decoded record back and decoding it
// again gives the same value.
void CheckStable(const db::DbValue& record) {
    std::vector<Leaf> leaves;
    FlattenValue(record, "", &leaves);
    int rejected = 0;
    if (BuildRecord(leaves, &rejected) != record || rejected != 0) {
        abort();
    }
    (void)record.Describe();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // A published change, applied to a record as a client does.
    RecordEvent event;
    if (ParseEvent(input, &event)) {
        RecordEvent again;
        if (!ParseEvent(FormatEvent(event), &again) || again.leaves != event.leaves ||
            again.sub != event.sub || again.version != event.version) {
            abort();
        }
        int rejected = 0;
        db::DbValue changed = BuildRecord(event.leaves, &rejected);
        db::DbValue record = db::DbValue::Node({{"Live", db::DbValue::String("x")}});
        record.Put(event.sub, changed.At(event.sub));
        CheckStable(record);
    }
    // A stored hash: NUL-separated field and value pairs.
    std::vector<Leaf> leaves;
    size_t at = 0;
    while (at < input.size()) {
        size_t field = input.find('\0', at);
        if (field == std::string_view::npos) {
            break;
        }
        size_t value = input.find('\0', field + 1);
        if (value == std::string_view::npos) {
            value = input.size();
        }
        leaves.emplace_back(input.substr(at, field - at),
                            input.substr(field + 1, value - field - 1));
        at = value + 1;
    }
    int rejected = 0;
    CheckStable(BuildRecord(leaves, &rejected));
    std::string key;
    if (IndexMemberKey(input, &key) && IndexMember(key) != input) {
        abort();
    }
    return 0;
}
