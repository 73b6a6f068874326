#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/world/RoundInfo.h"

// The one-letter text messages two players exchange through their room's
// inboxes: a capital letter, then fields each after exactly one blank.
// Everything here is a pure function of its input, so that what arrives from
// a peer is checked in one place before anything acts on it.
namespace online {

// Fields of the "I" message, letter included: mission, turns, traffic waves.
constexpr int kGameBeginFields = 2 + kRoundDirections + kRoundTrafficWaves;

// Both sides must run the same; a peer above it makes this device update.
constexpr int kProtocolVersion = 69;

// The largest legal message, "I" with 62 fields, takes well under this; a
// longer text is refused, never cut.
constexpr size_t kMaxMessageBytes = 1024;
// Bytes of an opponent's name, without the terminating NUL.
constexpr size_t kMaxNameBytes = 255;
// Number of car models a peer may name.
constexpr int kCarModelCount = 30;
// Flags a peer may name.
constexpr int kCountryCount = 237;
// A peer's rating is kept within what a stored profile may hold.
constexpr int32_t kMaxPeerRating = 1000000;
// Positions, speeds and times beyond this are not from a real round.
constexpr float kMaxMoveMagnitude = 1.0e7f;
constexpr int kMoveValues = 7;

enum class MessageKind { Move, Start, GameBegin, GameOver, Rematch, Profile, Version, Ping, Other };

// One message as read from a peer. fieldCount counts the letter too, as the
// receiver's length rules do.
struct MatchMessage {
    MessageKind kind = MessageKind::Other;
    int fieldCount = 0;
    // U: travel time, mission distance, x, y, velocity x and y, heading; only
    // the first fieldCount - 1 are read.
    float move[kMoveValues] = {};
    // R.
    int64_t version = 0;
    // P and A.
    int32_t rating = 0;
    int32_t carType = 0;
    // P.
    int32_t country = 0;
    char name[kMaxNameBytes + 1] = {};
    // I.
    RoundInfo info;
    // O: "Y" in field 1.
    bool finished = false;
};

// Reads a peer's text. False, with the reason in *why, when it must be
// dropped whole: too long, a non-finite or absurd number, a car model,
// mission, turn or lane out of range. Too few fields is not a reason here:
// how many a letter needs depends on the receiver's screen.
bool ParseMatchMessage(std::string_view text, MatchMessage* message, const char** why);

// The messages this device sends.
std::string FormatStart();
std::string FormatVersion(int version);
std::string FormatProfile(int rating, int carType, int country, std::string_view alias);
std::string FormatGameBegin(const RoundInfo& info);
std::string FormatMove(const float (&values)[kMoveValues]);
std::string FormatPing();
std::string FormatGameOver(bool finished);
std::string FormatRematch(int carType, int rating);

// A name as it may be shown: control bytes dropped, cut to kMaxNameBytes
// without splitting a UTF-8 sequence.
std::string CleanName(std::string_view name);

// An integer field read from its start as the peer's "%d" wrote it; no
// digits read as 0, and values beyond the int32 range stop at its ends.
int32_t ReadIntField(std::string_view field);

}  // namespace online
