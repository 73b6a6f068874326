/*
 * Builds the typed getters on objectForKey alone and holds the standard defaults pointer, which it
 * never owns.
 */
#include "storage/KeyValueStore.h"

#include <cstdlib>

namespace {

KeyValueStore* g_standardDefaults = nullptr;

// strtoll gives 0 for text without leading digits and saturates text beyond the int64 range.
int64_t AsInteger(const StoredValue& value) {
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
        return *number;
    }
    // A hand-edited store may hold "500" as text.
    return strtoll(std::get<std::string>(value).c_str(), nullptr, 10);
}

}  // namespace

int32_t KeyValueStore::integerForKey(const std::string& key) const {
    // Keeps the low 32 bits as two's complement: 4294967297 reads as 1 and 2147483648 as
    // INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64ForKey(key))));
}

int64_t KeyValueStore::int64ForKey(const std::string& key) const {
    StoredValue value;
    return objectForKey(key, &value) ? AsInteger(value) : 0;
}

bool KeyValueStore::boolForKey(const std::string& key) const {
    StoredValue value;
    return objectForKey(key, &value) && AsInteger(value) != 0;
}

KeyValueStore* StandardUserDefaults() {
    return g_standardDefaults;
}

void SetStandardUserDefaults(KeyValueStore* store) {
    g_standardDefaults = store;
}
