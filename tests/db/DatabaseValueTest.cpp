// Values, key order, paths and the Redis record format.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/DatabasePath.h"
#include "db/DatabaseValue.h"
#include "db/OnlineServices.h"
#include "db/RedisRecordCodec.h"

using db::DbValue;

namespace {

// A key is integer-like only when it is plain decimal text within the signed 32-bit range:
// "2147483647" and "-2147483648" pass, but one step beyond either end fails. Text with a leading
// zero ("007"), "-0", a plus sign, a trailing letter, a leading space, an empty string or a bare
// minus is treated as an ordinary string key.
TEST(DatabaseKeys, IntegerLikeKeysAreCanonical32BitIntegers) {
    struct Case {
        const char* key;
        bool integer;
    } cases[] = {
        {"0", true},           {"7", true},           {"-3", true},           {"2147483647", true},
        {"-2147483648", true}, {"2147483648", false}, {"-2147483649", false}, {"007", false},
        {"-0", false},         {"+1", false},         {"1a", false},          {"", false},
        {"-", false},          {" 1", false}};
    for (const Case& c : cases) {
        // The key is streamed into the failure message so that a mismatch names its case.
        EXPECT_EQ(db::IsIntegerLikeKey(c.key), c.integer) << c.key;
    }
}

TEST(DatabaseKeys, OrderPutsIntegersFirstNumericallyThenStrings) {
    std::vector<std::string> keys = {"b", "a", "10", "9", "-5", "007", "A", "2147483648", "0"};
    // KeyLess puts every integer-like key before every other key and orders those by value (-5, 0,
    // 9, 10), not as text. The remaining keys go byte by byte, so "007" and "2147483648" land
    // among the strings and "A" comes before "a".
    std::sort(keys.begin(), keys.end(), db::KeyLess());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"-5", "0", "9", "10", "007", "2147483648", "A", "a", "b"}));
    // The Redis index sorts its members as byte strings in the same order.
    std::vector<std::string> members;
    for (const std::string& key : keys) {
        // Each key is mapped to its index member in sorted key order, so the is_sorted check below
        // shows that the mapping preserves KeyLess order.
        members.push_back(db::redis::IndexMember(key));
    }
    EXPECT_TRUE(std::is_sorted(members.begin(), members.end()));
    // Each member must decode to exactly the key it came from, so the mapping loses nothing for
    // these keys.
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string back;
        ASSERT_TRUE(db::redis::IndexMemberKey(members[i], &back));
        EXPECT_EQ(back, keys[i]);
    }
    std::string ignored;
    // The cases are an empty member, a bare "I" or "S", non-numeric text after "I", "S" followed
    // by an integer-like key or by a key holding a slash, and an unknown leading letter. Each must
    // fail rather than yield a key.
    for (const char* bad : {"", "I", "Ixyz", "S", "S1", "Sa/b", "Q1"}) {
        EXPECT_FALSE(db::redis::IndexMemberKey(bad, &ignored)) << bad;
    }
}

TEST(DatabaseKeys, PathsAreSplitAndChecked) {
    std::vector<std::string> keys;
    // Empty segments are dropped, so leading, trailing and doubled slashes disappear from the
    // result.
    ASSERT_TRUE(db::SplitPath("/Gaming//abc/ToJoiner/", &keys));
    EXPECT_EQ(keys, (std::vector<std::string>{"Gaming", "abc", "ToJoiner"}));
    // A segment holding '.', '#', '$', '[' or ']' or a control byte makes the whole split fail.
    for (const char* bad : {"a/b.c", "a/#", "a/$x", "a/[0]", "a/\x01"}) {
        EXPECT_FALSE(db::SplitPath(bad, &keys)) << bad;
    }
    // A path of 300 'k's has no forbidden character, so it is refused for its length alone.
    EXPECT_FALSE(db::SplitPath(std::string(300, 'k'), &keys));
    // Overlap is judged by whole segments, in either direction. "a/b" and "a/bc" share only a text
    // prefix, not a segment, so they do not overlap.
    EXPECT_TRUE(db::PathsOverlap("a/b", "a/b/c"));
    EXPECT_TRUE(db::PathsOverlap("a/b/c", "a/b"));
    EXPECT_FALSE(db::PathsOverlap("a/b", "a/bc"));
}

TEST(DatabaseValue, PutMakesAndPrunesNodes) {
    DbValue root;
    // Put creates the missing intermediate nodes "a" and "b" on the way to "c".
    root.Put("a/b/c", DbValue::Integer(1));
    root.Put("a/d", DbValue::String("x"));
    EXPECT_EQ(root.Describe(), R"({"a":{"b":{"c":1},"d":"x"}})");
    // Writing null removes the leaf, and the node "b" left empty is removed with it, so only "d"
    // remains under "a".
    root.Put("a/b/c", DbValue());
    EXPECT_EQ(root.Describe(), R"({"a":{"d":"x"}})");
    // Writing below a leaf turns it into a node; removing below one does nothing.
    root.Put("a/d/e", DbValue());
    EXPECT_EQ(root.At("a/d"), DbValue::String("x"));
    root.Put("a/d/e", DbValue::Integer(2));
    EXPECT_EQ(root.At("a/d").Describe(), R"({"e":2})");
    // Removing "a" removes the root's only child, so the root itself reads as null.
    root.Put("a", DbValue());
    EXPECT_TRUE(root.IsNull());
    // A node whose only child is null counts as null, so being null depends on the content, not on
    // having entries.
    EXPECT_TRUE(DbValue::Node({{"x", DbValue()}}).IsNull());
}

TEST(RedisRecordCodec, ValuesSurviveTheRecordFormat) {
    DbValue value = DbValue::Node(
        {{"Live", DbValue::String("20261212093000")},
         {"ToJoiner", DbValue::Node({{"0", DbValue::String("S")}, {"1", DbValue::String("R 69")}})},
         {"n", DbValue::Integer(INT64_MIN)},
         {"empty", DbValue::String("")}});
    std::vector<db::redis::Leaf> leaves;
    // The empty prefix flattens from the root. The value mixes a nested node, INT64_MIN and an
    // empty string, and the empty string must come back as a present leaf.
    db::redis::FlattenValue(value, "", &leaves);
    int rejected = 0;
    // rejected is an out-count filled by BuildRecord, and it must stay zero for leaves that were
    // just flattened.
    EXPECT_EQ(db::redis::BuildRecord(leaves, &rejected), value);
    EXPECT_EQ(rejected, 0);

    // An event holds a version, the sub-path it concerns and its encoded leaves; formatting and
    // then parsing must give back all three unchanged.
    db::redis::RecordEvent event{123, "ToJoiner", {{"ToJoiner/0", "sS"}, {"ToJoiner/1", "s"}}};
    db::redis::RecordEvent parsed;
    ASSERT_TRUE(db::redis::ParseEvent(db::redis::FormatEvent(event), &parsed));
    EXPECT_EQ(parsed.version, 123);
    EXPECT_EQ(parsed.sub, "ToJoiner");
    EXPECT_EQ(parsed.leaves, event.leaves);
    // The refused texts include an empty event, a version with nothing after it, a negative or
    // non-numeric version, fields whose leading count disagrees with the text after them, and a
    // count too large to parse.
    for (const char* bad :
         {"", "5", "5 ", "-1 0:", "x 0:", "5 9:abc", "5 0:2:ab", "5 0:1:a3:xy", "5 99999999999:"}) {
        EXPECT_FALSE(db::redis::ParseEvent(bad, &parsed)) << bad;
    }
    DbValue leaf;
    // The refused leaves are an empty leaf, an unknown tag letter, "i" with no digits, a fraction,
    // a value beyond the 64-bit range, and a space before the digits.
    for (const char* bad : {"", "x1", "i", "i1.5", "i99999999999999999999", "i 1"}) {
        EXPECT_FALSE(db::redis::DecodeLeaf(bad, &leaf)) << bad;
    }
}

TEST(OnlineSettings, ServerAddressesAreRedisUrls) {
    using Topology = db::RedisSettings::Topology;
    struct Case {
        const char* text;
        const char* nodes;  // "host:port,..." as parsed; null: refused
        Topology topology = Topology::Single;
        const char* primaryName = "";
    } cases[] = {
        {"redis://127.0.0.1:6400", "127.0.0.1:6400"},
        {"redis://game.example.org", "game.example.org:6379"},
        {"redis://localhost:6379/", "localhost:6379"},
        {"redis://host:0", nullptr},
        {"redis://host:70000", nullptr},
        {"redis://host:12ab", nullptr},
        {"redis://:secret@host:1", nullptr},
        {"redis://", nullptr},
        {"redis://a:1,b:2", nullptr},
        {"http://host:1", nullptr},
        {"", nullptr},
        {"redis-cluster://10.0.0.1:7000,10.0.0.2:7001,10.0.0.3",
         "10.0.0.1:7000,10.0.0.2:7001,10.0.0.3:6379", Topology::Cluster},
        {"redis-cluster://node:7000/", "node:7000", Topology::Cluster},
        {"redis-cluster://", nullptr},
        {"redis-cluster://a:1,,b:2", nullptr},
        {"redis-cluster://a:1,", nullptr},
        {"redis-cluster://user:secret@a:1", nullptr},
        {"redis-sentinel://s1:26380,s2/velkurano", "s1:26380,s2:26379", Topology::Sentinel,
         "velkurano"},
        {"redis-sentinel://s1:26380/my-primary.1", "s1:26380", Topology::Sentinel, "my-primary.1"},
        {"redis-sentinel://s1:26380", nullptr},
        {"redis-sentinel://s1:26380/", nullptr},
        {"redis-sentinel://s1:26380/a b", nullptr},
        {"redis-sentinel://s1:26380/a/b", nullptr},
        {"redis-sentinel:///velkurano", nullptr},
        // IPv6 hosts go in brackets; without them the last group would be
        // taken for the port.
        {"redis://[::1]:6380", "::1:6380"},
        {"redis://[::1]", "::1:6379"},
        {"redis://[fd00::1:2]:7000/", "fd00::1:2:7000"},
        {"redis-cluster://[fd00::1]:7000,10.0.0.2:7001,[fd00::3]",
         "fd00::1:7000,10.0.0.2:7001,fd00::3:6379", Topology::Cluster},
        {"redis-sentinel://[::1]:26380,s2/velkurano", "::1:26380,s2:26379", Topology::Sentinel,
         "velkurano"},
        {"redis://::1:6379", nullptr},
        {"redis://::1", nullptr},
        {"redis://fd00::1", nullptr},
        {"redis://[::1", nullptr},
        {"redis://[::1]6379", nullptr},
        {"redis://[::1]:", nullptr},
        {"redis://[::1]:70000", nullptr},
        {"redis://[]:6379", nullptr},
        {"redis://[host]:6379", nullptr},
        {"redis://[::1]]:6379", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<ServerAddress> address = ParseServerAddress(c.text);
        if (!c.nodes) {
            EXPECT_FALSE(address) << c.text;
            continue;
        }
        ASSERT_TRUE(address) << c.text;
        std::string nodes;
        for (const db::redis::NodeAddress& node : address->nodes) {
            // Joining the node names with commas gives the same form as the expected nodes string,
            // for example "s1:26380,s2:26379".
            nodes += (nodes.empty() ? "" : ",") + node.Name();
        }
        EXPECT_EQ(nodes, c.nodes) << c.text;
        // The address's own host and port must match the first node. For "[::1]:6380" that is
        // "::1" plus ":6380", which equals the first name, "::1:6380".
        EXPECT_EQ(address->host + ":" + std::to_string(address->port),
                  nodes.substr(0, nodes.find(',')))
            << c.text;
        EXPECT_EQ(address->topology, c.topology) << c.text;
        EXPECT_EQ(address->primaryName, c.primaryName) << c.text;
        // The settings built from the address keep its topology, nodes and primary name, and take
        // the password given here.
        db::RedisSettings settings = RedisSettingsFor(*address, "pw");
        EXPECT_EQ(settings.topology, c.topology);
        EXPECT_EQ(settings.nodes, address->nodes);
        EXPECT_EQ(settings.primaryName, c.primaryName);
        EXPECT_EQ(settings.password, "pw");
    }
}

}  // namespace
