#pragma once
#include <string>
#include <vector>

#include "storage/KeyValueStore.h"

// Defaults held in memory only: for tests, and for runs that must leave no
// file behind. Keeps the order of the writes it was given.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    bool objectForKey(const std::string& key, StoredValue* value) const override;
    void setObject(const StoredValue& value, const std::string& key) override;
    StoredDictionary dictionaryRepresentation() const override { return m_values; }
    void BeginWrites() override;
    bool CommitWrites() override;

    // Keys in the order they were written, batched or not.
    const std::vector<std::string>& WriteLog() const { return m_writeLog; }
    void ClearWriteLog() { m_writeLog.clear(); }
    void Clear() { m_values.clear(); }
    // While set, every batch is dropped and its commit fails, as a full disk would.
    void FailCommits(bool fail) { m_bFailCommits = fail; }

private:
    StoredDictionary m_values;
    StoredDictionary m_pending;
    bool m_bInBatch = false;
    bool m_bFailCommits = false;
    std::vector<std::string> m_writeLog;
};
