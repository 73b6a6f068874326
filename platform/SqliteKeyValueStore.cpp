/*
 * Keeps string and integer values under text keys in one SQLite table, reusing three statements
 * that Open prepares for every read, write and full listing. Open must succeed first; every method
 * returns early on a closed store. Writes between BeginWrites and CommitWrites share one IMMEDIATE
 * transaction, and a failed write marks the batch so later writes are skipped and CommitWrites
 * rolls it all back and returns false. Close, also run by the destructor, rolls back an unfinished
 * batch before freeing the statements and the connection.
 */
#include "platform/SqliteKeyValueStore.h"

#include <sqlite3.h>

#include "engine/system/Log.h"

namespace {

StoredValue ColumnValue(sqlite3_stmt* statement, int column) {
    // A NULL value also reads as integer 0.
    if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        // A null text pointer reads as an empty string.
        return StoredValue(std::string(text ? reinterpret_cast<const char*>(text) : ""));
    }
    // Floats and blobs written by hand read as their integer value.
    return StoredValue(static_cast<int64_t>(sqlite3_column_int64(statement, column)));
}

}  // namespace

SqliteKeyValueStore::~SqliteKeyValueStore() {
    Close();
}

bool SqliteKeyValueStore::Open(const std::string& path) {
    // Reopening closes the old connection first, rolling back any open batch.
    Close();
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sys::Log("defaults: cannot open %s: %s", path.c_str(),
                 m_db ? sqlite3_errmsg(m_db) : "out of memory");
        // SQLite usually hands back a connection even when opening fails; Close frees it.
        Close();
        return false;
    }
    // Waits up to 2000 ms for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 2000);
    // WAL with NORMAL sync: a commit is atomic against a killed process and
    // costs no fsync on the main thread.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        !Exec("CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value)")) {
        sys::Log("defaults: %s is not a usable store", path.c_str());
        Close();
        return false;
    }
    // The upsert keeps one row per key: a second write to a key overwrites its value.
    if (sqlite3_prepare_v2(m_db, "SELECT value FROM defaults WHERE key = ?1", -1, &m_select,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO defaults (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           -1, &m_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "SELECT key, value FROM defaults ORDER BY key", -1, &m_selectAll,
                           nullptr) != SQLITE_OK) {
        sys::Log("defaults: %s: %s", path.c_str(), sqlite3_errmsg(m_db));
        Close();
        return false;
    }
    return true;
}

void SqliteKeyValueStore::Close() {
    if (m_db == nullptr) {
        return;
    }
    // Closing never commits an unfinished batch.
    if (m_bInBatch) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_bInBatch = false;
    }
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_selectAll);
    m_select = m_upsert = m_selectAll = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool SqliteKeyValueStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        sys::Log("defaults: %s: %s", sql, error ? error : "failed");
        sqlite3_free(error);
        return false;
    }
    return true;
}

void SqliteKeyValueStore::Fail(const char* what) {
    sys::Log("defaults: %s: %s", what, sqlite3_errmsg(m_db));
    if (m_bInBatch) {
        m_bBatchFailed = true;
    }
}

bool SqliteKeyValueStore::objectForKey(const std::string& key, StoredValue* value) const {
    if (m_db == nullptr) {
        return false;
    }
    // SQLITE_TRANSIENT makes SQLite copy the key; the length is passed, so no terminating NUL is
    // needed.
    sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(m_select) == SQLITE_ROW;
    // On a miss *value is left as it was.
    if (found) {
        *value = ColumnValue(m_select, 0);
    }
    // Reset and cleared so the next call runs the statement afresh.
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return found;
}

void SqliteKeyValueStore::setObject(const StoredValue& value, const std::string& key) {
    // Once a batch has a failed write the rest of it is skipped, since CommitWrites will roll it
    // back anyway.
    if (m_db == nullptr || m_bBatchFailed) {
        return;
    }
    sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
        sqlite3_bind_int64(m_upsert, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(m_upsert, 2, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    if (sqlite3_step(m_upsert) != SQLITE_DONE) {
        Fail("write");
    }
    sqlite3_reset(m_upsert);
    sqlite3_clear_bindings(m_upsert);
}

StoredDictionary SqliteKeyValueStore::dictionaryRepresentation() const {
    StoredDictionary all;
    if (m_db == nullptr) {
        return all;
    }
    while (sqlite3_step(m_selectAll) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(m_selectAll, 0);
        if (key != nullptr) {
            all[reinterpret_cast<const char*>(key)] = ColumnValue(m_selectAll, 1);
        }
    }
    sqlite3_reset(m_selectAll);
    return all;
}

void SqliteKeyValueStore::BeginWrites() {
    if (m_db == nullptr || m_bInBatch) {
        return;
    }
    // A failed BEGIN leaves no batch but sets m_bBatchFailed, so later writes are dropped and the
    // next CommitWrites returns false and clears it.
    m_bBatchFailed = !Exec("BEGIN IMMEDIATE");
    m_bInBatch = !m_bBatchFailed;
}

bool SqliteKeyValueStore::CommitWrites() {
    if (m_db == nullptr) {
        return false;
    }
    // Outside a batch this reports and clears a failure left by BeginWrites, and is otherwise
    // true.
    if (!m_bInBatch) {
        const bool ok = !m_bBatchFailed;
        m_bBatchFailed = false;
        return ok;
    }
    m_bInBatch = false;
    if (m_bBatchFailed) {
        m_bBatchFailed = false;
        // Rolls back every write of the batch, those before the failure too.
        Exec("ROLLBACK");
        return false;
    }
    // A failed COMMIT is rolled back so no transaction stays open.
    if (!Exec("COMMIT")) {
        Exec("ROLLBACK");
        return false;
    }
    return true;
}
