#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/DatabasePath.h"
#include "db/DatabaseValue.h"

// The realtime database client that online play stands on. Two backends
// serve it: MemoryDatabase (in-process) and RedisDatabase (a server shared
// between machines). Every callback is posted to the client's main queue and
// so runs later, on the main thread, never inside the call that caused it.
namespace db {

struct DatabaseError {
    std::string message;
};
using MaybeError = std::optional<DatabaseError>;

// Runs once; an error means nothing was written.
using Completion = std::function<void(const MaybeError& error)>;
// Value events and child-added events both hand over a key and a value.
using SnapshotCallback = std::function<void(const DbSnapshot& snapshot)>;
using ReadCallback = std::function<void(const MaybeError& error, const DbSnapshot& snapshot)>;
// A page of children and where the next one starts: the key to read on
// after ("" for from the first), or nothing once the children were read to
// their end.
using PageCallback = std::function<void(const MaybeError& error, const DbSnapshot& page,
                                        const std::optional<std::string>& next)>;

// A list (a whole tree, the path of one key: "Waiting") is only ever read a
// page at a time, and no page of one holds more records than this.
inline constexpr int kMaxListPage = 64;

struct TransactionResult {
    bool abort = false;
    DbValue value;
    static TransactionResult Success(DbValue value) { return {false, std::move(value)}; }
    static TransactionResult Abort() { return {true, DbValue()}; }
};
// Handed the current value (null when absent); may run on any thread and more
// than once, so it must only look at its argument.
using TransactionFunction = std::function<TransactionResult(const DbValue& current)>;
using TransactionCompletion =
    std::function<void(const MaybeError& error, bool committed, const DbSnapshot& snapshot)>;

class DatabaseReference;

class Database {
public:
    virtual ~Database() = default;

    DatabaseReference Root();
    DatabaseReference Reference(std::string_view path);
    // A fresh key for a new child: time-ordered, unique across clients.
    std::string GenerateKey();

    // Writes replace the value at the path; a null value removes it.
    virtual void SetValue(const std::string& path, DbValue value, Completion done) = 0;
    virtual void RemoveValue(const std::string& path) = 0;
    // First event with the current state, then one on each change.
    virtual void ObserveValue(const std::string& path, SnapshotCallback callback) = 0;
    // One event per child present at the start and per child added later.
    virtual void ObserveChildAdded(const std::string& path, SnapshotCallback callback) = 0;
    // Events of removed observers that are still queued are dropped too.
    virtual void RemoveAllObservers(const std::string& path) = 0;
    // A record or a value inside one; a list is refused.
    void ReadOnce(const std::string& path, ReadCallback done);
    // Up to `limit` children of path whose keys come after `after` ("" for
    // from the first), in key order; on a list at most kMaxListPage. A page
    // of a list may hold fewer, even none, while more follow: the server
    // bounds the work of each call, whatever a list holds.
    void ReadPage(const std::string& path, const std::string& after, int limit, PageCallback done);
    // The first page of `limit` children.
    void ReadFirstByKey(const std::string& path, int limit, ReadCallback done);
    virtual void RunTransaction(const std::string& path, TransactionFunction update,
                                TransactionCompletion done) = 0;

protected:
    // The Unix time in ms that new keys begin with: the clock of the server
    // that checks them, as well as this client knows it.
    virtual int64_t KeyClockMs();
    // A read whole (limit below 0) or a page of one (page set).
    virtual void Read(const std::string& path, bool page, const std::string& after, int limit,
                      PageCallback done) = 0;
    // What an operation may address; empty when the path is fine, else why not.
    enum class Access { Write, Observe, Read };
    static std::string CheckPath(std::string_view path, Access access,
                                 std::vector<std::string>* keys);
    // CheckPath for a read: a list only by the page (page set), from a
    // key's place.
    static std::string CheckRead(std::string_view path, bool page, std::string_view after,
                                 std::vector<std::string>* keys);

private:
    KeyGenerator keys_;
};

// The children of node after the key `after` ("" for from the first), at
// most limit of them (all for a limit below 0); next as a page gives it.
DbValue ChildrenAfter(const DbValue& node, const std::string& after, int limit,
                      std::optional<std::string>* next);

// A place in the database: a path and the client it belongs to.
class DatabaseReference {
public:
    DatabaseReference() = default;
    DatabaseReference(Database* database, std::string path);

    const std::string& path() const { return path_; }
    // The last key of the path ("" at the root).
    std::string key() const;
    Database* database() const { return database_; }

    // path may hold slashes.
    DatabaseReference Child(std::string_view path) const;
    // A child under a generated key; nothing is written until a value is set.
    DatabaseReference ChildByAutoId() const;

    void SetValue(DbValue value, Completion done = nullptr) const;
    void RemoveValue() const;
    void ObserveValue(SnapshotCallback callback) const;
    void ObserveChildAdded(SnapshotCallback callback) const;
    void RemoveAllObservers() const;
    void ReadOnce(ReadCallback done) const;
    void ReadPage(const std::string& after, int limit, PageCallback done) const;
    void ReadFirstByKey(int limit, ReadCallback done) const;
    void RunTransaction(TransactionFunction update, TransactionCompletion done) const;

private:
    Database* database_ = nullptr;
    std::string path_;
};

}  // namespace db
