/*
 * Implements the database's value tree and the order of its keys. IsIntegerLikeKey decides whether
 * a key is the canonical form of a 32-bit integer. KeyLess uses it to put integer-like keys first,
 * in numeric order, ahead of the rest, and that is the order of each node's children. DbValue
 * keeps a node from standing empty: Node and Put collapse a node with no children to null, so At
 * and equality treat a removed child and an absent one alike.
 */
#include "db/DatabaseValue.h"

#include <climits>

namespace db {

bool IsIntegerLikeKey(std::string_view key, int32_t* value) {
    size_t i = 0;
    bool negative = false;
    if (!key.empty() && key[0] == '-') {
        negative = true;
        i = 1;
    }
    // More than 10 digits cannot fit 32 bits; the limit also keeps n inside int64 in the loop
    // below.
    size_t digits = key.size() - i;
    if (digits == 0 || digits > 10) {
        return false;
    }
    // A leading zero is refused, as in "007" or "-0"; "0" alone passes.
    if (key[i] == '0' && (digits > 1 || negative)) {
        return false;
    }
    int64_t n = 0;
    for (; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') {
            return false;
        }
        n = n * 10 + (key[i] - '0');
    }
    if (negative) {
        n = -n;
    }
    // "2147483648" has 10 digits but exceeds INT32_MAX, so it is ordered as text; "-2147483648"
    // passes.
    if (n < INT32_MIN || n > INT32_MAX) {
        return false;
    }
    if (value) {
        *value = int32_t(n);
    }
    return true;
}

bool KeyLess::operator()(std::string_view a, std::string_view b) const {
    int32_t ia = 0;
    int32_t ib = 0;
    bool aInt = IsIntegerLikeKey(a, &ia);
    bool bInt = IsIntegerLikeKey(b, &ib);
    // Only one side is integer-like, and that side sorts first. Among integer-like keys "2" comes
    // before "10", although "10" comes first as bytes.
    if (aInt != bInt) {
        return aInt;
    }
    if (aInt) {
        return ia < ib;
    }
    return a < b;
}

DbValue DbValue::Integer(int64_t value) {
    DbValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}

DbValue DbValue::String(std::string text) {
    DbValue v;
    v.kind_ = Kind::String;
    v.text_ = std::move(text);
    return v;
}

DbValue DbValue::Node(std::initializer_list<std::pair<const std::string, DbValue>> children) {
    DbValue v;
    for (const auto& [key, child] : children) {
        // Null children are skipped. If every child is null, the result stays null rather than
        // becoming an empty node.
        if (!child.IsNull()) {
            v.kind_ = Kind::Node;
            v.children_[key] = child;
        }
    }
    return v;
}

const std::string& DbValue::AsString() const {
    static const std::string empty;
    return kind_ == Kind::String ? text_ : empty;
}

const DbValue::Children& DbValue::children() const {
    static const Children empty;
    return kind_ == Kind::Node ? children_ : empty;
}

const DbValue& DbValue::At(std::string_view path) const {
    static const DbValue null;
    const DbValue* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view key = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (key.empty()) {
            continue;
        }
        // Stepping through an integer or a string gives null.
        if (at->kind_ != Kind::Node) {
            return null;
        }
        auto it = at->children_.find(key);
        if (it == at->children_.end()) {
            return null;
        }
        at = &it->second;
    }
    return *at;
}

void DbValue::Put(std::string_view path, DbValue value) {
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    if (path.empty()) {
        *this = std::move(value);
        return;
    }
    size_t slash = path.find('/');
    std::string key(path.substr(0, slash));
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // A write below a leaf or null replaces it with a node. A removal there returns at once, so
    // removing never creates nodes.
    if (kind_ != Kind::Node) {
        if (value.IsNull()) {
            return;  // nothing stands there to remove
        }
        *this = DbValue();
        kind_ = Kind::Node;
    }
    // operator[] may create an empty child. If the write leaves it null, it is erased, and a node
    // losing its last child turns null. Each recursion level does this, so Put("a/b", null) on
    // {"a":{"b":1}} leaves null.
    DbValue& child = children_[key];
    child.Put(rest, std::move(value));
    if (child.IsNull()) {
        children_.erase(key);
        if (children_.empty()) {
            kind_ = Kind::Null;
        }
    }
}

bool DbValue::operator==(const DbValue& other) const {
    if (kind_ != other.kind_) {
        return false;
    }
    switch (kind_) {
        case Kind::Null:
            return true;
        case Kind::Integer:
            return integer_ == other.integer_;
        case Kind::String:
            return text_ == other.text_;
        case Kind::Node:
            return children_ == other.children_;
    }
    return false;
}

std::string DbValue::Describe() const {
    switch (kind_) {
        case Kind::Null:
            return "null";
        case Kind::Integer:
            return std::to_string(integer_);
        case Kind::String:
            return "\"" + text_ + "\"";
        case Kind::Node: {
            std::string out = "{";
            for (const auto& [key, child] : children_) {
                // A comma goes before every entry except the first, that is, once out holds more
                // than "{".
                if (out.size() > 1) {
                    out += ",";
                }
                out += "\"" + key + "\":" + child.Describe();
            }
            return out + "}";
        }
    }
    return "";
}

}  // namespace db
