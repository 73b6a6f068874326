#pragma once
#include <string>

#include "platform/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

// Defaults in one SQLite file. The journal is a write-ahead log, so a batch of
// writes is one transaction: a process killed at any moment leaves the file
// with the batch entirely or not at all.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    SqliteKeyValueStore() = default;
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    // Opens or creates the file. False, with a log line, when it cannot be
    // opened or is not a store of ours.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    bool objectForKey(const std::string& key, StoredValue* value) const override;
    void setObject(const StoredValue& value, const std::string& key) override;
    StoredDictionary dictionaryRepresentation() const override;
    void BeginWrites() override;
    bool CommitWrites() override;

private:
    bool Exec(const char* sql);
    void Fail(const char* what);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_selectAll = nullptr;
    bool m_bInBatch = false;
    // A write of the open batch failed: the batch is rolled back.
    bool m_bBatchFailed = false;
};
