// libFuzzer target for what a peer writes into this device's inbox: any text
// is read without harm, and what is kept is within the ranges the game
// relies on.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "online/ChannelDialog.h"
#include "online/MatchMessage.h"
#include "online/MatchSender.h"
#include "online/Rooms.h"

using namespace online;

namespace {

// Aborts on a false condition so libFuzzer records the input as a crash; unlike assert, it stays
// active whatever NDEBUG is.
void Check(bool ok) {
    if (!ok) {
        abort();
    }
}

// Bounds every field a parsed message keeps. The name is scanned only up to its first NUL inside
// the array, and each byte must be 0x20 or above and not 0x7f, so control bytes fail while bytes
// of multi-byte UTF-8 pass.
void CheckKept(const MatchMessage& m) {
    for (const float v : m.move) {
        Check(std::isfinite(v) && std::fabs(v) <= kMaxMoveMagnitude);
    }
    Check(m.carType >= 0 && m.carType < kCarModelCount);
    Check(m.country >= 0 && m.country < kCountryCount);
    Check(m.rating >= -kMaxPeerRating && m.rating <= kMaxPeerRating);
    const size_t length = strnlen(m.name, sizeof m.name);
    Check(length <= kMaxNameBytes);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(m.name[i]);
        Check(b >= 0x20 && b != 0x7f);
    }
    // Only a GameBegin that read at least 62 fields has its round info checked and round-tripped.
    if (m.kind == MessageKind::GameBegin && m.fieldCount >= 62) {
        Check(m.info.iMissionType >= 0 && m.info.iMissionType < MissionType::Count);
        for (const char d : m.info.directions) {
            Check(d >= 0 && d <= 3);
        }
        for (const char lane : m.info.aicar) {
            Check(lane >= 0 && lane <= 2);
        }
        // What was kept goes out again as the same round.
        MatchMessage again;
        const char* why = "";
        // The kept info must format, parse again and come back byte for byte identical.
        Check(ParseMatchMessage(FormatGameBegin(m.info), &again, &why));
        Check(memcmp(&again.info, &m.info, sizeof m.info) == 0);
    }
    if (m.kind == MessageKind::Move) {
        MatchMessage again;
        const char* why = "";
        // A kept move must format into text that parses back with exactly 8 fields.
        Check(ParseMatchMessage(FormatMove(m.move), &again, &why) && again.fieldCount == 8);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    MatchMessage message;
    const char* why = "";
    // why starts empty; when parsing fails, the parser must point it at a non-empty reason.
    if (ParseMatchMessage(input, &message, &why)) {
        Check(input.size() <= kMaxMessageBytes);
        CheckKept(message);
    } else {
        Check(why != nullptr && why[0] != '\0');
    }
    // CleanName must stay within kMaxNameBytes and be idempotent: cleaning its own output changes
    // nothing.
    const std::string name = CleanName(input);
    Check(name.size() <= kMaxNameBytes && CleanName(name) == name);
    InboxOrder order;
    (void)order.Accept(input);
    const ChannelChoice choice = ReadChannelText(input, true);
    Check(choice.kind == ChannelChoice::Nothing || (choice.value >= 1 && choice.value <= 999));
    if (IsRoomKey(input)) {
        // A room key's path is always exactly 7 bytes longer than the key.
        Check(RoomPath(input).size() == input.size() + 7);
    }
    return 0;
}
