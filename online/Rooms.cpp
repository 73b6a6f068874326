/*
 * Holds the stateless helpers of matchmaking over the realtime database. They check keys from
 * outside before any is used as a path, pick the quick-match channel, stamp rooms and build
 * offers. They also pick open offers out of a snapshot of the waiting list and decide a claim
 * transaction on an offer's status.
 */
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
    // Two rating bands times two driver sides: rating 999 on the left gives 0, and rating 1500 on
    // the right gives 3.
    return (rating < kRatingBandSplit ? 0 : 2) + (rightDriver ? 1 : 0);
}

bool IsTypedChannel(int channel) {
    return channel >= kFirstTypedChannel && channel <= kLastTypedChannel;
}

std::string LiveStamp(int64_t unixSeconds) {
    // Shifting the instant by nine hours and reading it as UTC gives Seoul's wall clock: Unix time
    // 0 becomes "19700101090000".
    const time_t seoul = static_cast<time_t>(unixSeconds + kSeoulOffsetSeconds);
    tm parts{};
    gmtime_r(&seoul, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return text;
}

std::string RoomPath(std::string_view roomKey) {
    // Only letters, digits, '-' and '_' pass, so an outside key holding '/' can never name a node
    // beyond one room.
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

OfferScan ScanOffers(const db::DbSnapshot& waiting, int channel, size_t max) {
    OfferScan scan;
    if (!waiting.Exists()) {
        return scan;
    }
    for (const auto& [key, entry] : waiting.value.children()) {
        const db::DbValue& room = entry.At("room");
        const db::DbValue& status = entry.At("status");
        const db::DbValue& offerChannel = entry.At("channel");
        if (!entry.IsNode() || !IsRoomKey(key) || !room.IsString() || !IsRoomKey(room.AsString()) ||
            !status.IsInteger() || !offerChannel.IsInteger()) {
            // Malformed entries are counted across the whole list, even once open is full, since
            // the loop never stops at max.
            scan.unusable += 1;
            continue;
        }
        if (scan.open.size() < max && status.AsInteger() == 0 &&
            offerChannel.AsInteger() == channel) {
            scan.open.push_back(OpenOffer{key, room.AsString()});
        }
    }
    return scan;
}

std::optional<OpenOffer> FindOpenOffer(const db::DbSnapshot& waiting, int channel) {
    OfferScan scan = ScanOffers(waiting, channel, 1);
    if (scan.open.empty()) {
        return std::nullopt;
    }
    return std::move(scan.open.front());
}

db::TransactionResult ClaimOffer(const db::DbValue& current) {
    // An offer already removed stays removed: the transaction succeeds without writing one back.
    if (current.IsNull()) {
        return db::TransactionResult::Success(db::DbValue());
    }
    // Only an open offer (0) is taken. Marking it 1 makes a later claim on the same status find 1
    // and abort.
    if (current.IsInteger() && current.AsInteger() == 0) {
        return db::TransactionResult::Success(db::DbValue::Integer(1));
    }
    return db::TransactionResult::Abort();
}

}  // namespace online
