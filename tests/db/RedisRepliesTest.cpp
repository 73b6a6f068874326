// The client's compact replies read the same as the protocol library's own,
// however the bytes arrive, and a reply cut short or broken frees cleanly.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <memory>
#include <string>
#include <vector>

#include "db/RedisReplies.h"

namespace {

// Lets the unique_ptr free the reader with redisReaderFree, which also frees any half-built reply
// it still holds; the second test relies on this.
struct ReaderDeleter {
    void operator()(redisReader* reader) const { redisReaderFree(reader); }
};
using Reader = std::unique_ptr<redisReader, ReaderDeleter>;

// Switches a fresh reader to compact replies before any bytes are fed, so every reply it builds is
// compact.
Reader CompactReader() {
    Reader reader(redisReaderCreate());
    db::redis::UseCompactReplies(reader.get());
    return reader;
}

// A reply as text, to compare two readers' results.
std::string Describe(const redisReply* reply) {
    // Recurses through arrays, so "*2\r\n*2\r\n:1\r\n$-1\r\n*1\r\n+x\r\n" reads as
    // "[[int(1),nil],[status(x)]]". Any unlisted type gives "?".
    switch (reply->type) {
        case REDIS_REPLY_STRING:
            // Uses the length rather than the NUL, so the "ab\0cd" case compares all five bytes.
            return "str(" + std::string(reply->str, reply->len) + ")";
        case REDIS_REPLY_STATUS:
            return "status(" + std::string(reply->str, reply->len) + ")";
        case REDIS_REPLY_ERROR:
            return "error(" + std::string(reply->str, reply->len) + ")";
        case REDIS_REPLY_INTEGER:
            return "int(" + std::to_string(reply->integer) + ")";
        case REDIS_REPLY_NIL:
            return "nil";
        case REDIS_REPLY_ARRAY: {
            std::string text = "[";
            for (size_t i = 0; i < reply->elements; ++i) {
                text += (i ? "," : "") + Describe(reply->element[i]);
            }
            return text + "]";
        }
        default:
            return "?";
    }
}

// Every reply the bytes hold, fed `step` bytes at a time.
std::vector<std::string> ReadAll(redisReader* reader, const std::string& bytes, size_t step,
                                 bool compact) {
    std::vector<std::string> replies;
    // With step equal to the size, one feed covers everything; with step 1, a reply appears only
    // once its last byte arrives. The min trims the final chunk.
    for (size_t at = 0; at < bytes.size(); at += step) {
        EXPECT_EQ(redisReaderFeed(reader, bytes.data() + at, std::min(step, bytes.size() - at)),
                  REDIS_OK);
        void* reply = nullptr;
        // Drains every complete reply. A null reply with REDIS_OK means more bytes are needed, and
        // REDIS_ERR also stops the loop.
        while (redisReaderGetReply(reader, &reply) == REDIS_OK && reply) {
            const auto* value = static_cast<redisReply*>(reply);
            replies.push_back(Describe(value));
            if (compact) {
                // A string's bytes are ended as the library ends them.
                if (value->type == REDIS_REPLY_STRING) {
                    // Reads the byte just past len, where the library places a terminating NUL.
                    EXPECT_EQ(value->str[value->len], '\0');
                }
                // Frees each reply with its reader's own function, never the other's.
                db::redis::FreeCompactReply(reply);
            } else {
                freeReplyObject(reply);
            }
            // Resets the pointer so a later null result is not mistaken for the reply just freed.
            reply = nullptr;
        }
    }
    return replies;
}

TEST(RedisRepliesTest, ReadTheSameAsTheLibrarysOwnInWholeOrByteByByte) {
    const std::string cases[] = {
        "+OK\r\n",
        "-ERR no such key\r\n",
        ":42\r\n:-7\r\n",
        "$-1\r\n",
        "$0\r\n\r\n",
        std::string("$5\r\nab\0cd\r\n", 11),
        "*0\r\n",
        "*-1\r\n",
        "*3\r\n$8\r\nsmessage\r\n$13\r\nvk:{Gaming/x}\r\n$5\r\n7 2:a\r\n",
        "*3\r\n$2\r\n12\r\n:1\r\n:0\r\n",
        "*2\r\n*2\r\n:1\r\n$-1\r\n*1\r\n+x\r\n",
        "*2\r\n*0\r\n*1\r\n*1\r\n-MOVED 3999 127.0.0.1:7001\r\n+after\r\n",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        Reader library(redisReaderCreate());
        std::vector<std::string> expected = ReadAll(library.get(), bytes, bytes.size(), false);
        // An empty expectation would let both comparisons below pass without checking anything.
        ASSERT_FALSE(expected.empty());
        Reader whole = CompactReader();
        EXPECT_EQ(ReadAll(whole.get(), bytes, bytes.size(), true), expected);
        Reader bytewise = CompactReader();
        // Byte-by-byte feeding exercises every point where a reply can be split.
        EXPECT_EQ(ReadAll(bytewise.get(), bytes, 1, true), expected);
    }
}

TEST(RedisRepliesTest, AReplyCutShortOrBrokenIsFreedWithTheReader) {
    const struct {
        const char* name;
        std::string bytes;
        // The value redisReaderGetReply should return for these bytes.
        int answer;
    } cases[] = {
        // The reader still holds the half-built array when it goes.
        {"cut short", "*3\r\n$3\r\nabc\r\n*2\r\n:1\r\n", REDIS_OK},
        // The reader refuses it and frees what it built.
        {"broken inside an array", "*2\r\n$3\r\nabc\r\n!oops\r\n", REDIS_ERR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader = CompactReader();
        // Feeding only buffers the bytes; a broken frame is detected later, inside
        // redisReaderGetReply.
        ASSERT_EQ(redisReaderFeed(reader.get(), c.bytes.data(), c.bytes.size()), REDIS_OK);
        void* reply = nullptr;
        // "cut short": the outer array holds abc plus an inner array holding only :1, so the call
        // returns REDIS_OK with no reply.
        EXPECT_EQ(redisReaderGetReply(reader.get(), &reply), c.answer);
        // Neither case hands out a reply, so only the reader's deleter can free what was built.
        EXPECT_EQ(reply, nullptr);
    }
}

}  // namespace
