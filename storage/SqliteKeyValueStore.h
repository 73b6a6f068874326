#pragma once
#include <string>

#include "storage/KeyValueStore.h"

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

    // Why the last Open gave no writable store.
    enum class Problem {
        None,
        // Not a database, damaged inside, or not laid out as a store of ours.
        Damaged,
        // Damaged, and it cannot be written: nothing may move it either.
        DamagedReadOnly,
        // Another program holds a lock on it; the file itself is fine.
        Locked,
        // Readable but not writable (the file, its directory or the file
        // system), or opened for reading only: read into memory as its last
        // commit left it, and never written.
        ReadOnly,
        // Cannot be opened at all (a missing directory, no access).
        Unavailable,
    };

    enum class Access { ReadWrite, ReadOnly };

    // Opens or creates the file. False, with a log line, when it cannot be
    // opened or is not a store of ours; Problem() then says why. A file that
    // can be read but not written opens for reading only (IsWritable false),
    // as does any file opened with Access::ReadOnly.
    bool Open(const std::string& path, Access mode = Access::ReadWrite);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    Problem LastProblem() const { return m_problem; }

    bool objectForKey(const std::string& key, StoredValue* value) const override;
    void setObject(const StoredValue& value, const std::string& key) override;
    StoredDictionary dictionaryRepresentation() const override;
    bool IsWritable() const override { return m_db != nullptr && !m_bReadOnly; }
    void BeginWrites() override;
    bool CommitWrites() override;

private:
    bool OpenReadOnly(const std::string& path);
    bool Exec(const char* sql);
    // Reads every page and the table's layout: SQLITE_OK when the file is
    // whole and ours (or new), else the SQLite error.
    int CheckIntegrity();
    bool Prepare();
    bool Refuse(const std::string& path, int code);
    void Fail(const char* what);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_selectAll = nullptr;
    Problem m_problem = Problem::None;
    bool m_bReadOnly = false;
    bool m_bInBatch = false;
    // A write of the open batch failed: the batch is rolled back.
    bool m_bBatchFailed = false;
};
