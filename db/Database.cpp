/*
 * Holds the backend-independent half of the database client. A DatabaseReference is a path plus a
 * database pointer; it joins child paths and forwards each operation to the database's virtual
 * methods, so the database must outlive its references. The three read helpers all funnel into the
 * backend's Read, differing only in the page flag, the limit and whether the next-page key is
 * kept. CheckPath and CheckRead are the path rules that backends apply, and ChildrenAfter cuts a
 * node into key-ordered pages.
 */
#include "db/Database.h"

#include <algorithm>
#include <iterator>

#include "db/DatabasePath.h"
#include "engine/system/Clock.h"

namespace db {

DatabaseReference Database::Root() {
    // The root is the empty path; Reference goes through Child, so leading or doubled slashes in
    // the argument are dropped.
    return DatabaseReference(this, "");
}

DatabaseReference Database::Reference(std::string_view path) {
    return Root().Child(path);
}

std::string Database::GenerateKey() {
    // KeyClockMs is virtual, so a backend can start keys from its own view of the server's clock.
    return keys_.Next(KeyClockMs());
}

int64_t Database::KeyClockMs() {
    // The epoch offset turns the clock's seconds into Unix seconds, which are then scaled to
    // milliseconds.
    return int64_t((sys::AbsoluteTime() + sys::kAbsoluteTimeEpochOffset) * 1000.0);
}

std::string Database::CheckPath(std::string_view path, Access access,
                                std::vector<std::string>* keys) {
    // The connected-state path can only be observed; it is accepted before splitting and gives no
    // keys.
    if (access == Access::Observe && path == kConnectedPath) {
        keys->clear();
        return "";
    }
    if (!SplitPath(path, keys)) {
        return "invalid path";
    }
    // A read may stop at one key (a list, which CheckRead restricts to pages); writes and
    // observers need kRecordDepth keys.
    size_t minDepth = access == Access::Read ? 1 : kRecordDepth;
    if (keys->size() < minDepth) {
        return access == Access::Read ? "the root cannot be read whole"
                                      : "path must be at least two keys deep";
    }
    return "";
}

std::string Database::CheckRead(std::string_view path, bool page, std::string_view after,
                                std::vector<std::string>* keys) {
    std::string problem = CheckPath(path, Access::Read, keys);
    if (!problem.empty()) {
        return problem;
    }
    // A one-key path is a whole list, so only a paged read of it passes.
    if (keys->size() == 1 && !page) {
        return "a list is read a page at a time";
    }
    // An empty after means "from the first"; any other value must be a valid key.
    if (!after.empty() && !IsValidKey(after)) {
        return "invalid key";
    }
    return "";
}

void Database::ReadOnce(const std::string& path, ReadCallback done) {
    // Page false with limit -1 asks for the whole value; the next-page key is dropped.
    Read(path, false, "", -1,
         [done = std::move(done)](const MaybeError& error, const DbSnapshot& snapshot,
                                  const std::optional<std::string>&) { done(error, snapshot); });
}

void Database::ReadPage(const std::string& path, const std::string& after, int limit,
                        PageCallback done) {
    // A negative limit is clamped to 0, so a page read never turns into a whole read: ReadPage
    // with -5 asks for zero children.
    Read(path, true, after, std::max(limit, 0), std::move(done));
}

void Database::ReadFirstByKey(const std::string& path, int limit, ReadCallback done) {
    // Starting from "" and discarding next, the caller gets only the first page and no place to
    // continue from.
    ReadPage(path, "", limit,
             [done = std::move(done)](const MaybeError& error, const DbSnapshot& page,
                                      const std::optional<std::string>&) { done(error, page); });
}

DbValue ChildrenAfter(const DbValue& node, const std::string& after, int limit,
                      std::optional<std::string>* next) {
    next->reset();
    // A leaf, or a whole read (limit below 0 from the first key), comes back unchanged with next
    // left empty.
    if (!node.IsNode() || (limit < 0 && after.empty())) {
        return node;
    }
    const DbValue::Children& children = node.children();
    // "" is a key of no child, and not the first in key order.
    auto it = after.empty() ? children.begin() : children.upper_bound(after);
    DbValue page;
    for (int taken = 0; it != children.end(); ++it, ++taken) {
        // Trace with children a, b, c, d, after "" and limit 2: a and b are taken, then at c next
        // becomes "b". With limit 0, next stays at after. If the children end before the limit is
        // reached, next stays empty, meaning the list was read to its end.
        if (limit >= 0 && taken >= limit) {
            *next = after;
            if (taken > 0) {
                *next = std::prev(it)->first;
            }
            break;
        }
        page.Put(it->first, it->second);
    }
    return page;
}

DatabaseReference::DatabaseReference(Database* database, std::string path)
    : database_(database), path_(std::move(path)) {}

std::string DatabaseReference::key() const {
    return LastKey(path_);
}

// Empty segments are skipped: path_ "Profiles" with "x//y/" gives "Profiles/x/y", and the root
// with "Gaming" gives "Gaming", without a leading slash.
DatabaseReference DatabaseReference::Child(std::string_view path) const {
    std::string joined = path_;
    size_t begin = 0;
    while (begin < path.size()) {
        size_t slash = path.find('/', begin);
        size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > begin) {
            if (!joined.empty()) {
                joined += '/';
            }
            joined.append(path.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return DatabaseReference(database_, std::move(joined));
}

DatabaseReference DatabaseReference::ChildByAutoId() const {
    // Only a path is made here; nothing is written.
    return Child(database_->GenerateKey());
}

void DatabaseReference::SetValue(DbValue value, Completion done) const {
    // Each reference method from here on hands its own path to the database method of the same
    // name.
    database_->SetValue(path_, std::move(value), std::move(done));
}
void DatabaseReference::RemoveValue() const {
    database_->RemoveValue(path_);
}
void DatabaseReference::ObserveValue(SnapshotCallback callback) const {
    database_->ObserveValue(path_, std::move(callback));
}
void DatabaseReference::ObserveChildAdded(SnapshotCallback callback) const {
    database_->ObserveChildAdded(path_, std::move(callback));
}
void DatabaseReference::RemoveAllObservers() const {
    database_->RemoveAllObservers(path_);
}
void DatabaseReference::ReadOnce(ReadCallback done) const {
    database_->ReadOnce(path_, std::move(done));
}
void DatabaseReference::ReadPage(const std::string& after, int limit, PageCallback done) const {
    database_->ReadPage(path_, after, limit, std::move(done));
}
void DatabaseReference::ReadFirstByKey(int limit, ReadCallback done) const {
    database_->ReadFirstByKey(path_, limit, std::move(done));
}
void DatabaseReference::RunTransaction(TransactionFunction update,
                                       TransactionCompletion done) const {
    database_->RunTransaction(path_, std::move(update), std::move(done));
}

}  // namespace db
