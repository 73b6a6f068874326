#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/DatabaseValue.h"

// The rules of the game's trees ("Waiting", "Gaming", "Profiles") as the
// in-process backend holds them. The Redis server holds the same ones in its
// function library (RedisScripts.cpp); the contract tests run both.
namespace db {

// A gone room or offer is remembered this long, so it cannot be made again
// while anyone may still be watching it.
constexpr int64_t kGoneRecordMs = 24LL * 3600 * 1000;

// An offer is made under a key of the time it is made, by the server's
// clock, give or take this: the list of offers is read only where such keys
// may sort.
constexpr int64_t kKeyClockMs = 10LL * 60 * 1000;

bool IsLayoutTree(const std::string& top);

// A room holds at most this many inbox messages, far more than a game has in
// flight (each is deleted once handled, one goes out every 0.3 s, and 12 s
// of silence ends a match), few enough that a room always reads in an answer
// under 1 MB. A record of a tree outside the layout (tests only) holds at
// most kMaxOpenValues values.
constexpr size_t kMaxRoomMessages = 400;
constexpr size_t kMaxOpenValues = 256;

// The most values a record of top may hold (an offer 3, a room its Live and
// messages, a profile copy its keys).
size_t MaxRecordValues(const std::string& top);

// No text the game writes is longer than an inbox message, so a longer one
// is refused in any tree: why ("refused: ..."), or "" when value has none.
std::string TextRefusal(const DbValue& value);

// Why a write that turns the record top/record from `before` into `after`
// is refused ("refused: ..."), or "" when it is allowed; a tree outside the
// layout bounds only the number of values. `whole`: the write
// addressed the record itself. `gone`: the record was removed within
// kGoneRecordMs. `nowMs`: the server's Unix time in ms.
std::string LayoutRefusal(const std::string& top, const std::string& record, const DbValue& before,
                          const DbValue& after, bool whole, bool gone, int64_t nowMs);

// The joiner's first message, its "S", is its claim on a room: a room takes
// one joiner, so once it had one (a match that may be running) the server
// refuses another whatever the lists of offers say. Whether a write that
// turns room top/record from `before` into `after` makes that claim.
inline constexpr std::string_view kFirstJoinPath = "ToCreator/0";
bool JoinsRoom(const std::string& top, const DbValue& before, const DbValue& after);

}  // namespace db
