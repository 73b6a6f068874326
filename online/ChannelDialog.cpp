/*
 * Turns the channel dialog's typed text into a channel or a room-clearing count, decides whether
 * the signed-in player is the configured administrator, and builds the alert whose Ok button
 * passes the text on.
 */
#include "online/ChannelDialog.h"

#include "engine/system/StringTable.h"
#include "online/Rooms.h"

namespace online {
namespace {

constexpr size_t kChannelDigits = 3;
constexpr size_t kAdministratorIdDigits = 10;

// The value of a text of 1..3 digits and nothing else; -1 otherwise.
int DigitsValue(std::string_view text) {
    // Longer texts are refused before any digit is read, so "0042" gives -1 and a value never
    // exceeds 999.
    if (text.empty() || text.size() > kChannelDigits) {
        return -1;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string Localized(const char* key) {
    char text[256];
    LocalizedString(key, text, sizeof text);
    return text;
}

}  // namespace

ChannelChoice ReadChannelText(std::string_view text, bool administrator) {
    const int value = DigitsValue(text);
    // Only a text of exactly three characters can be a channel; any other text, and a three-digit
    // one the channel check refuses, falls through to the administrator test.
    if (text.size() == kChannelDigits && IsTypedChannel(value)) {
        return {ChannelChoice::Channel, value};
    }
    if (administrator && value >= 1 && value <= kMaxRoomsRemoved) {
        return {ChannelChoice::RemoveRooms, value};
    }
    return {};
}

const char* ConfiguredAdministratorId() {
    return VELKURANO_ADMIN_PLAYER_ID;
}

bool IsAdministratorId(std::string_view playerId, std::string_view configuredId) {
    // The form is checked before comparing, so an empty configured id never matches an empty
    // player id.
    if (configuredId.size() != 2 + kAdministratorIdDigits || configuredId.substr(0, 2) != "G:") {
        return false;
    }
    for (const char c : configuredId.substr(2)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return playerId == configuredId;
}

AlertRequest MakeChannelAlert(std::function<void(const std::string& text)> onOk) {
    AlertRequest alert;
    alert.title = Localized("PleaseInputTheChannelNumber");
    alert.message = Localized("PleaseInputNumberBetween");
    alert.hasTextField = true;
    alert.numberPad = true;
    alert.actions.push_back({Localized("Ok"), AlertAction::Default, std::move(onOk)});
    alert.actions.push_back(
        {Localized("Cancel"), AlertAction::Destructive, [](const std::string&) {}});
    return alert;
}

}  // namespace online
