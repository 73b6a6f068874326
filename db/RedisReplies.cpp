/*
 * Builds hiredis replies with one malloc per value, placing a string's bytes or an array's element
 * pointers right after the redisReply header, and frees them to match. UseCompactReplies installs
 * these builders on a reader, which calls one for each value as it parses; each child links itself
 * into its parent's slot as it is made.
 */
#include "db/RedisReplies.h"

#include <hiredis/hiredis.h>

#include <cstdlib>
#include <cstring>

namespace db::redis {
namespace {

// A value with `extra` bytes after it, linked into its parent array.
redisReply* NewValue(const redisReadTask* task, int type, size_t extra) {
    // Example: a 5-byte string asks for sizeof(redisReply) + 6 bytes; only the header is zeroed
    // below, and the caller fills the tail.
    auto* value = static_cast<redisReply*>(std::malloc(sizeof(redisReply) + extra));
    if (!value) {
        return nullptr;  // the reader reports it as out of memory
    }
    std::memset(value, 0, sizeof(redisReply));
    value->type = type;
    if (task->parent) {
        // Filling the parent's slot here, as each child is made, is how FreeCompactReply later
        // reaches every element.
        static_cast<redisReply*>(task->parent->obj)->element[task->idx] = value;
    }
    return value;
}

void* NewString(const redisReadTask* task, char* text, size_t length) {
    redisReply* value = NewValue(task, task->type, length + 1);
    if (value) {
        value->str = reinterpret_cast<char*>(value + 1);
        std::memcpy(value->str, text, length);
        value->str[length] = '\0';
        value->len = length;
    }
    return value;
}

void* NewArray(const redisReadTask* task, int count) {
    size_t slots = count > 0 ? size_t(count) : 0;
    redisReply* value = NewValue(task, REDIS_REPLY_ARRAY, slots * sizeof(redisReply*));
    if (value) {
        value->elements = slots;
        if (slots) {
            // Empty until read, so that a reply cut short frees cleanly.
            value->element = reinterpret_cast<redisReply**>(value + 1);
            std::memset(value->element, 0, slots * sizeof(redisReply*));
        }
    }
    return value;
}

void* NewInteger(const redisReadTask* task, long long number) {
    redisReply* value = NewValue(task, REDIS_REPLY_INTEGER, 0);
    if (value) {
        value->integer = number;
    }
    return value;
}

void* NewNil(const redisReadTask* task) {
    return NewValue(task, REDIS_REPLY_NIL, 0);
}

redisReplyObjectFunctions kCompact = {NewString, NewArray, NewInteger, NewNil, FreeCompactReply};

}  // namespace

void UseCompactReplies(redisReader* reader) {
    reader->fn = &kCompact;
}

void FreeCompactReply(void* reply) {
    auto* value = static_cast<redisReply*>(reply);
    // Null comes, for example, from an array slot left unfilled when reading stopped early.
    if (!value) {
        return;
    }
    if (value->type == REDIS_REPLY_ARRAY) {
        for (size_t i = 0; i < value->elements; ++i) {
            FreeCompactReply(value->element[i]);
        }
    }
    std::free(value);
}

}  // namespace db::redis
