/*
 * Keeps the values in one map and, while a batch is open, stages writes in a second map that
 * CommitWrites merges in or, when told to fail, discards.
 */
#include "storage/MemoryKeyValueStore.h"

bool MemoryKeyValueStore::objectForKey(const std::string& key, StoredValue* value) const {
    auto found = m_values.find(key);
    if (found == m_values.end()) {
        return false;
    }
    *value = found->second;
    return true;
}

void MemoryKeyValueStore::setObject(const StoredValue& value, const std::string& key) {
    // Every write is logged, including those of a batch that later fails.
    m_writeLog.push_back(key);
    (m_bInBatch ? m_pending : m_values)[key] = value;
}

void MemoryKeyValueStore::BeginWrites() {
    m_bInBatch = true;
    m_pending.clear();
}

bool MemoryKeyValueStore::CommitWrites() {
    if (m_bFailCommits) {
        m_pending.clear();
        m_bInBatch = false;
        return false;
    }
    // Later writes to one key in a batch have already replaced earlier ones in m_pending.
    for (auto& [key, value] : m_pending) {
        m_values[key] = std::move(value);
    }
    m_pending.clear();
    m_bInBatch = false;
    return true;
}
