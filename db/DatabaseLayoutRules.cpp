/*
 * Holds the layout rules that a database server applies to each record write. LayoutRefusal picks
 * the rule by the record's top-level tree: offers under Waiting, match rooms under Gaming, and
 * flat profiles under Profiles; any other tree is checked only for how many values it holds. Each
 * rule is given the record's value before and after the write and returns an empty string to allow
 * it, or a reason that gets the prefix "refused: ". MaxRecordValues, TextRefusal and JoinsRoom
 * give the server matching size bounds, a text-length check and a first-join test.
 */
#include "db/DatabaseLayoutRules.h"

#include <cstdlib>
#include <string_view>

#include "db/DatabasePath.h"

namespace db {
namespace {

// kMaxMessage bounds each inbox message and every text checked by TextRefusal; kMaxLive bounds a
// room's Live text.
constexpr size_t kMaxMessage = 2048;
constexpr size_t kMaxLive = 64;
constexpr size_t kMaxProfileKeys = 512;
constexpr size_t kMaxProfileText = 1024;
// Removing an offer is always allowed. A new offer must be open (status 0), must not be gone, and
// must have a key whose time lies within kKeyClockMs of the server's nowMs. After that, channel
// and room stay fixed.
std::string OfferRefusal(const std::string& record, const DbValue& after, const DbValue& before,
                         bool gone, int64_t nowMs) {
    if (after.IsNull()) {
        return "";
    }
    if (!after.IsNode()) {
        return "an offer holds only channel, status and room";
    }
    for (const auto& [key, child] : after.children()) {
        if (key != "channel" && key != "status" && key != "room") {
            return "an offer holds only channel, status and room";
        }
    }
    const DbValue& channel = after.At("channel");
    const DbValue& status = after.At("status");
    const DbValue& room = after.At("room");
    if (!channel.IsInteger() || !status.IsInteger() || !room.IsString()) {
        return "an offer needs an integer channel and status and a room key";
    }
    if (!IsGeneratedKey(room.AsString())) {
        return "an offer names a room by its generated key";
    }
    if (before.IsNull()) {
        if (status.AsInteger() != 0) {
            return "a new offer is open";
        }
        if (gone) {
            return "an offer that is gone cannot be made again";
        }
        if (std::abs(GeneratedKeyTimeMs(record) - nowMs) > kKeyClockMs) {
            return "an offer's key is made at the server's time";
        }
        return "";
    }
    if (before.At("channel") != channel || before.At("room") != room) {
        return "an offer keeps its channel and room";
    }
    int64_t was = before.At("status").AsInteger();
    // Status may stay the same or go from 0 to 1: 0→1 and 1→1 pass, while 1→0 and 0→2 are refused.
    if (status.AsInteger() != was && !(was == 0 && status.AsInteger() == 1)) {
        return "an offer's status only goes from 0 to 1";
    }
    return "";
}

// Removing a room is always allowed. Live is a text of at most kMaxLive bytes and never changes
// once set. A new room, which must not be gone, holds Live alone. Later writes may add ToCreator
// and ToJoiner inboxes of messages keyed by number, with at most kMaxRoomMessages across both.
std::string RoomRefusal(const DbValue& after, const DbValue& before, bool gone) {
    if (after.IsNull()) {
        return "";
    }
    const DbValue& live = after.At("Live");
    if (!live.IsString() || live.AsString().size() > kMaxLive) {
        return "a room holds a short text Live";
    }
    if (before.IsNull()) {
        if (gone) {
            return "a room that is gone cannot be made again";
        }
        if (after.children().size() != 1) {
            return "a new room holds only Live";
        }
    } else if (before.At("Live") != live) {
        return "a room keeps its Live";
    }
    size_t messages = 0;
    for (const auto& [key, child] : after.children()) {
        if (key == "Live") {
            continue;
        }
        if ((key != "ToCreator" && key != "ToJoiner") || !child.IsNode()) {
            return "a room holds Live and inbox messages keyed by their number";
        }
        for (const auto& [number, message] : child.children()) {
            // Message keys are non-negative numbers, so "-1" is refused.
            if (number[0] == '-' || !IsIntegerLikeKey(number)) {
                return "a room holds Live and inbox messages keyed by their number";
            }
            if (!message.IsString() || message.AsString().size() > kMaxMessage) {
                return "an inbox message is a text of at most 2048 bytes";
            }
        }
        messages += child.children().size();
    }
    if (messages > kMaxRoomMessages) {
        return "a room holds at most " + std::to_string(kMaxRoomMessages) + " messages";
    }
    return "";
}

// The values of a record, counted until there are more than limit.
size_t CountValues(const DbValue& value, size_t limit) {
    if (!value.IsNode()) {
        return value.IsNull() ? 0 : 1;
    }
    size_t n = 0;
    for (const auto& [key, child] : value.children()) {
        n += CountValues(child, limit - n);
        if (n > limit) {
            break;
        }
    }
    return n;
}

// A profile is flat: leaves only, texts of at most kMaxProfileText bytes, and at most
// kMaxProfileKeys keys. The key count is checked after the loop.
std::string ProfileRefusal(const DbValue& after) {
    if (after.IsNull()) {
        return "";
    }
    if (!after.IsNode()) {
        return "a profile holds single keys";
    }
    for (const auto& [key, child] : after.children()) {
        if (child.IsNode()) {
            return "a profile holds single keys";
        }
        if (child.IsString() && child.AsString().size() > kMaxProfileText) {
            return "a profile value is too long";
        }
    }
    if (after.children().size() > kMaxProfileKeys) {
        return "a profile holds at most 512 keys";
    }
    return "";
}

}  // namespace

// Reports the first string anywhere in the value that is longer than kMaxMessage; a 2049-byte text
// is refused.
std::string TextRefusal(const DbValue& value) {
    if (value.IsString()) {
        return value.AsString().size() > kMaxMessage ? "refused: a text is at most 2048 bytes" : "";
    }
    for (const auto& [key, child] : value.children()) {
        std::string why = TextRefusal(child);
        if (!why.empty()) {
            return why;
        }
    }
    return "";
}

size_t MaxRecordValues(const std::string& top) {
    // An offer has exactly three values: channel, status and room.
    if (top == "Waiting") {
        return 3;
    }
    if (top == "Gaming") {
        // A room holds Live plus its messages.
        return 1 + kMaxRoomMessages;
    }
    return top == "Profiles" ? kMaxProfileKeys : kMaxOpenValues;
}

bool IsLayoutTree(const std::string& top) {
    return top == "Waiting" || top == "Gaming" || top == "Profiles";
}

bool JoinsRoom(const std::string& top, const DbValue& before, const DbValue& after) {
    // True for a write to an existing room that sets kFirstJoinPath where it was null before.
    return top == "Gaming" && !before.IsNull() && before.At(kFirstJoinPath).IsNull() &&
           !after.At(kFirstJoinPath).IsNull();
}

std::string LayoutRefusal(const std::string& top, const std::string& record, const DbValue& before,
                          const DbValue& after, bool whole, bool gone, int64_t nowMs) {
    std::string why;
    if (top == "Waiting" || top == "Gaming") {
        // Waiting and Gaming records must sit under generated keys.
        if (!IsGeneratedKey(record)) {
            why = "records of " + top + " live under generated keys";
        } else if (whole && !before.IsNull() && !after.IsNull()) {
            why = "a record of " + top + " is written whole only when it is made";
        } else {
            why = top == "Waiting" ? OfferRefusal(record, after, before, gone, nowMs)
                                   : RoomRefusal(after, before, gone);
        }
    } else if (top == "Profiles") {
        why = ProfileRefusal(after);
    } else if (CountValues(after, kMaxOpenValues) > kMaxOpenValues) {
        why = "a record holds at most " + std::to_string(kMaxOpenValues) + " values";
    }
    return why.empty() ? why : "refused: " + why;
}

}  // namespace db
