#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"

// The layout of rooms and offers in the realtime database, and the pure rules
// of matchmaking over it: which channel a player searches, which offer a
// search may take, and the claim of an offer.
namespace online {

inline constexpr std::string_view kGamingPath = "Gaming";
inline constexpr std::string_view kWaitingPath = "Waiting";
inline constexpr std::string_view kLiveKey = "Live";
inline constexpr std::string_view kToCreatorKey = "ToCreator";
inline constexpr std::string_view kToJoinerKey = "ToJoiner";

// Quick-match channels by rating band and driver side; typed channels of a
// friendly match lie in [kFirstTypedChannel, kLastTypedChannel].
constexpr int kRatingBandSplit = 1000;
constexpr int kFirstTypedChannel = 100;
constexpr int kLastTypedChannel = 999;

// Rooms are named by keys of the database's generator. A key from outside (an
// offer's "room") is used as a path only when it has that form: 1 to 64
// letters, digits, '-' or '_'.
constexpr size_t kMaxRoomKeyBytes = 64;
bool IsRoomKey(std::string_view key);

int QuickMatchChannel(int32_t rating, bool rightDriver);
bool IsTypedChannel(int channel);

// The room's "Live" stamp: the date as "yyyyMMddHHmmss" in Seoul time.
std::string LiveStamp(int64_t unixSeconds);

// "Gaming/<roomKey>"; empty when the key is not a room key.
std::string RoomPath(std::string_view roomKey);

// An open offer of the creator's channel for its room.
db::DbValue MakeOffer(int channel, const std::string& roomKey);

struct OpenOffer {
    std::string waitKey;
    std::string roomKey;
};
// What one search takes from the list of offers: those open on the channel
// (status the integer 0) that name a room by a well-formed key, in key order,
// at most max of them; and how many entries could never be claimed (not a
// record, a key, room, status or channel of the wrong kind), which are passed
// over.
struct OfferScan {
    std::vector<OpenOffer> open;
    int unusable = 0;
};
OfferScan ScanOffers(const db::DbSnapshot& waiting, int channel, size_t max);
// The first of them.
std::optional<OpenOffer> FindOpenOffer(const db::DbSnapshot& waiting, int channel);

// Where a search stands: the list of offers is read a page at a time, and
// an offer that fails gives way to the next.
struct OfferWalk {
    // Offers of the page read last, not tried yet.
    std::deque<OpenOffer> offers;
    // The key the next page starts after ("" for the first); nothing once
    // the list was read to its end.
    std::optional<std::string> next;
    size_t claims = 0;
    int unusable = 0;
    double startedAt = 0.0;
};

// The claim of an offer's status: absent stays absent, 0 becomes 1, anything
// else aborts. Looks only at its argument.
db::TransactionResult ClaimOffer(const db::DbValue& current);

}  // namespace online
