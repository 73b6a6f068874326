#include "storage/SqliteKeyValueStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/system/Log.h"
#include "storage/CommittedImage.h"

namespace {

constexpr int kOpenBusyMilliseconds = 2000;
constexpr int kSaveBusyMilliseconds = 200;

StoredValue ColumnValue(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        return StoredValue(std::string(text ? reinterpret_cast<const char*>(text) : ""));
    }
    // Floats and blobs written by hand read as their integer value.
    return StoredValue(static_cast<int64_t>(sqlite3_column_int64(statement, column)));
}

// A statement on the store's table that cannot be prepared: a plain SQL error
// means a table of another layout, so the file is not ours; a lock or an I/O
// error says nothing about the file and is passed on as it is.
int LayoutError(int code) {
    return (code & 0xFF) == SQLITE_ERROR ? SQLITE_CORRUPT : code;
}

// SQLite could not write the file, its log or its index.
bool IsNoWriteError(int code) {
    return (code & 0xFF) == SQLITE_READONLY || (code & 0xFF) == SQLITE_CANTOPEN;
}

// This user may change the file: write it (when it exists) and make and
// remove files in its directory (the log and its index).
bool CanWrite(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (access(dir.c_str(), W_OK) != 0) {
        return false;
    }
    return access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

}  // namespace

SqliteKeyValueStore::~SqliteKeyValueStore() {
    Close();
}

bool SqliteKeyValueStore::Open(const std::string& path, Access mode) {
    Close();
    m_problem = Problem::None;
    m_bReadOnly = false;
    // SQLite's log and its index live beside the file: where they cannot
    // be made, SQLite could not even read a file in log mode.
    if (mode == Access::ReadOnly || !CanWrite(path)) {
        return OpenReadOnly(path);
    }
    const int opened =
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        return Refuse(path, opened);
    }
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        Close();
        return OpenReadOnly(path);
    }
    // Another program's lock may be brief; wait for it once here.
    sqlite3_busy_timeout(m_db, kOpenBusyMilliseconds);
    const int damage = CheckIntegrity();
    if (IsNoWriteError(damage) && access(path.c_str(), F_OK) == 0) {
        // A log or index beside it that this user cannot write.
        Close();
        return OpenReadOnly(path);
    }
    if (damage != SQLITE_OK) {
        return Refuse(path, damage);
    }
    // WAL with NORMAL sync: a commit is atomic against a killed process and
    // costs no fsync on the main thread.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        !Exec("CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value)")) {
        const int code = sqlite3_errcode(m_db);
        if (!IsNoWriteError(code)) {
            return Refuse(path, code);
        }
        Close();
        return OpenReadOnly(path);
    }
    if (!Prepare()) {
        return Refuse(path, LayoutError(sqlite3_errcode(m_db)));
    }
    // A save meets a lock only from another program; the next poll retries,
    // so the frame never waits long.
    sqlite3_busy_timeout(m_db, kSaveBusyMilliseconds);
    return true;
}

bool SqliteKeyValueStore::OpenReadOnly(const std::string& path) {
    m_bReadOnly = true;
    std::string image;
    std::string why;
    if (!ReadCommittedImage(path, &image, &why)) {
        m_problem = Problem::Unavailable;
        sys::Log("defaults: cannot open %s: %s", path.c_str(), why.c_str());
        return false;
    }
    // In memory, so nothing is ever written beside the file.
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return Refuse(path, SQLITE_NOMEM);
    }
    if (!image.empty()) {
        auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
        if (bytes == nullptr) {
            return Refuse(path, SQLITE_NOMEM);
        }
        memcpy(bytes, image.data(), image.size());
        const int loaded =
            sqlite3_deserialize(m_db, "main", bytes, static_cast<sqlite3_int64>(image.size()),
                                static_cast<sqlite3_int64>(image.size()),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
        if (loaded != SQLITE_OK) {
            return Refuse(path, loaded);
        }
    }
    const int damage = CheckIntegrity();
    if (damage != SQLITE_OK) {
        return Refuse(path, damage);
    }
    // An empty file reads as an empty store; the copy takes no writes, as
    // the file would not.
    if (!Exec("CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value)") ||
        !Exec("PRAGMA query_only=ON") || !Prepare()) {
        return Refuse(path, LayoutError(sqlite3_errcode(m_db)));
    }
    m_problem = Problem::ReadOnly;
    sys::Log("defaults: %s cannot be written; it is only read", path.c_str());
    return true;
}

int SqliteKeyValueStore::CheckIntegrity() {
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(check);
        if (code == SQLITE_ROW) {
            const unsigned char* verdict = sqlite3_column_text(check, 0);
            code = verdict != nullptr && strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0
                       ? SQLITE_OK
                       : SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(check);
    if (code != SQLITE_OK && code != SQLITE_DONE) {
        return code;
    }
    // A "defaults" table of another layout: checked before anything is
    // written, so that the file moved aside is the file as it was.
    sqlite3_stmt* layout = nullptr;
    code = sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_master WHERE name = 'defaults'", -1,
                              &layout, nullptr);
    const bool hasTable = code == SQLITE_OK && sqlite3_step(layout) == SQLITE_ROW;
    sqlite3_finalize(layout);
    if (code != SQLITE_OK) {
        return code;
    }
    if (hasTable) {
        layout = nullptr;
        code = sqlite3_prepare_v2(m_db, "SELECT key, value FROM defaults", -1, &layout, nullptr);
        sqlite3_finalize(layout);
        if (code != SQLITE_OK) {
            return LayoutError(code);
        }
    }
    return SQLITE_OK;
}

bool SqliteKeyValueStore::Prepare() {
    return sqlite3_prepare_v2(m_db, "SELECT value FROM defaults WHERE key = ?1", -1, &m_select,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db,
                              "INSERT INTO defaults (key, value) VALUES (?1, ?2) "
                              "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                              -1, &m_upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db, "SELECT key, value FROM defaults ORDER BY key", -1,
                              &m_selectAll, nullptr) == SQLITE_OK;
}

bool SqliteKeyValueStore::Refuse(const std::string& path, int code) {
    const char* reason = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    switch (code & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            m_problem = m_bReadOnly ? Problem::DamagedReadOnly : Problem::Damaged;
            sys::Log("defaults: %s is damaged or not a store of ours: %s", path.c_str(), reason);
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            m_problem = Problem::Locked;
            sys::Log("defaults: %s is locked by another program: %s", path.c_str(), reason);
            break;
        default:
            m_problem = Problem::Unavailable;
            sys::Log("defaults: cannot open %s: %s", path.c_str(), reason);
            break;
    }
    Close();
    return false;
}

void SqliteKeyValueStore::Close() {
    if (m_db == nullptr) {
        return;
    }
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
    sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(m_select) == SQLITE_ROW;
    if (found) {
        *value = ColumnValue(m_select, 0);
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return found;
}

void SqliteKeyValueStore::setObject(const StoredValue& value, const std::string& key) {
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
    if (m_bReadOnly) {
        // The batch is dropped whole; its commit reports it.
        m_bBatchFailed = true;
        return;
    }
    m_bBatchFailed = !Exec("BEGIN IMMEDIATE");
    m_bInBatch = !m_bBatchFailed;
}

bool SqliteKeyValueStore::CommitWrites() {
    if (m_db == nullptr) {
        return false;
    }
    if (!m_bInBatch) {
        const bool ok = !m_bBatchFailed;
        m_bBatchFailed = false;
        return ok;
    }
    m_bInBatch = false;
    if (m_bBatchFailed) {
        m_bBatchFailed = false;
        Exec("ROLLBACK");
        return false;
    }
    if (!Exec("COMMIT")) {
        Exec("ROLLBACK");
        return false;
    }
    return true;
}
