#include "online/Rooms.h"

#include <ctime>

namespace online {
namespace {

// Seoul keeps one offset all year.
constexpr int64_t kSeoulOffsetSeconds = 9 * 3600;

}  // namespace

bool IsRoomKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxRoomKeyBytes) {
        return false;
    }
    for (const char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

int QuickMatchChannel(int32_t rating, bool rightDriver) {
    return (rating < kRatingBandSplit ? 0 : 2) + (rightDriver ? 1 : 0);
}

bool IsTypedChannel(int channel) {
    return channel >= kFirstTypedChannel && channel <= kLastTypedChannel;
}

std::string LiveStamp(int64_t unixSeconds) {
    const time_t seoul = static_cast<time_t>(unixSeconds + kSeoulOffsetSeconds);
    tm parts{};
    gmtime_r(&seoul, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return text;
}

std::string RoomPath(std::string_view roomKey) {
    if (!IsRoomKey(roomKey)) {
        return {};
    }
    std::string path(kGamingPath);
    path += '/';
    path += roomKey;
    return path;
}

db::DbValue MakeOffer(int channel, const std::string& roomKey) {
    return db::DbValue::Node({{"channel", db::DbValue::Integer(channel)},
                              {"status", db::DbValue::Integer(0)},
                              {"room", db::DbValue::String(roomKey)}});
}

std::optional<OpenOffer> FindOpenOffer(const db::DbSnapshot& waiting, int channel) {
    if (!waiting.Exists()) {
        return std::nullopt;
    }
    for (const auto& [key, entry] : waiting.value.children()) {
        if (!entry.IsNode()) {
            continue;
        }
        const db::DbValue& room = entry.At("room");
        if (!room.IsString() || !IsRoomKey(room.AsString()) || !IsRoomKey(key)) {
            continue;
        }
        if (entry.At("status").AsInteger() == 0 && entry.At("channel").AsInteger() == channel) {
            return OpenOffer{key, room.AsString()};
        }
    }
    return std::nullopt;
}

db::TransactionResult ClaimOffer(const db::DbValue& current) {
    if (current.IsNull()) {
        return db::TransactionResult::Success(db::DbValue());
    }
    if (current.IsInteger() && current.AsInteger() == 0) {
        return db::TransactionResult::Success(db::DbValue::Integer(1));
    }
    return db::TransactionResult::Abort();
}

}  // namespace online
