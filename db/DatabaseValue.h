#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace db {

// A key is integer-like when it is the canonical decimal form of a 32-bit
// signed integer ("0", "17", "-3"; not "007", "+1", "-0").
bool IsIntegerLikeKey(std::string_view key, int32_t* value = nullptr);

// Order of children: integer-like keys first, numerically, then the others
// as byte strings.
struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// A value of the realtime database: absent (null), an integer, a text, or a
// node of keyed children. A node without children does not exist, so it
// reads as null.
class DbValue {
public:
    enum class Kind { Null, Integer, String, Node };
    using Children = std::map<std::string, DbValue, KeyLess>;

    DbValue() = default;
    static DbValue Integer(int64_t value);
    static DbValue String(std::string text);
    // Builds a node from key/value pairs; null values are left out.
    static DbValue Node(std::initializer_list<std::pair<const std::string, DbValue>> children);

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsInteger() const { return kind_ == Kind::Integer; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsNode() const { return kind_ == Kind::Node; }
    // 0 unless an integer.
    int64_t AsInteger() const { return kind_ == Kind::Integer ? integer_ : 0; }
    // Empty unless a text.
    const std::string& AsString() const;
    // True for a non-zero integer (the connection state reads this way).
    bool AsBool() const { return AsInteger() != 0; }
    // Empty unless a node.
    const Children& children() const;

    // The value at a relative path of '/'-separated keys; null when absent.
    const DbValue& At(std::string_view path) const;
    // Replaces the value at a relative path, making the nodes on the way;
    // null removes it and every node left empty above it.
    void Put(std::string_view path, DbValue value);

    bool operator==(const DbValue& other) const;
    bool operator!=(const DbValue& other) const { return !(*this == other); }

    // Compact JSON-like text for logs and test messages.
    std::string Describe() const;

private:
    Kind kind_ = Kind::Null;
    int64_t integer_ = 0;
    std::string text_;
    Children children_;
};

// What a read or an event hands over: the key of the place read and its value.
struct DbSnapshot {
    std::string key;
    DbValue value;
    bool Exists() const { return !value.IsNull(); }
};

}  // namespace db
