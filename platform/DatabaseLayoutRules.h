#pragma once
#include <cstdint>
#include <string>

#include "platform/DatabaseValue.h"

// The rules of the game's trees ("Waiting", "Gaming", "Profiles") as the
// in-process backend holds them. The Redis server holds the same ones in its
// function library (RedisScripts.cpp); the contract tests run both.
namespace db {

// A gone room or offer is remembered this long, longer than a generated key
// counts as new, so none is ever made twice.
constexpr int64_t kNewKeyWindowMs = 24LL * 3600 * 1000;
constexpr int64_t kGoneRecordMs = kNewKeyWindowMs + 3600 * 1000;

bool IsLayoutTree(const std::string& top);

// Why a write that turns the record top/record from `before` into `after`
// is refused ("refused: ..."), or "" when it is allowed. `whole`: the write
// addressed the record itself. `gone`: the record was removed within
// kGoneRecordMs. nowMs: Unix time.
std::string LayoutRefusal(const std::string& top, const std::string& record, const DbValue& before,
                          const DbValue& after, bool whole, bool gone, int64_t nowMs);

}  // namespace db
