#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>

// One stored value: an integer (flags are 0 or 1) or a text.
using StoredValue = std::variant<int64_t, std::string>;
using StoredDictionary = std::map<std::string, StoredValue>;

// The key-value defaults the player profile lives in. A missing key reads as
// NO or 0. Writes between BeginWrites and CommitWrites land together or not
// at all; a write outside such a batch lands on its own.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual bool objectForKey(const std::string& key, StoredValue* value) const = 0;
    virtual void setObject(const StoredValue& value, const std::string& key) = 0;
    // Every key with its value.
    virtual StoredDictionary dictionaryRepresentation() const = 0;

    // False for a store this session may read but never write: saving then
    // does nothing (the player has been told).
    virtual bool IsWritable() const { return true; }

    virtual void BeginWrites() = 0;
    // False (logged) when the batch could not be stored; the store then
    // still holds what it held before BeginWrites.
    virtual bool CommitWrites() = 0;

    // Integers keep their low 32 bits; a text reads as its leading number.
    int32_t integerForKey(const std::string& key) const;
    // The whole stored number, for callers that clamp it into a range
    // rather than let it wrap.
    int64_t int64ForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    void setInteger(int64_t value, const std::string& key) { setObject(StoredValue(value), key); }
    void setBool(bool value, const std::string& key) {
        setObject(StoredValue(int64_t{value}), key);
    }
};

// The process's standard defaults; null until the shell opens its store, and
// then profile loads and saves do nothing.
KeyValueStore* StandardUserDefaults();
void SetStandardUserDefaults(KeyValueStore* store);
