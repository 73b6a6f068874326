#pragma once
#include <string>
#include <string_view>

#include "controller/PlatformServices.h"

// The channel dialog: a friend's three-digit channel, or, on the
// administrator's device, how many rooms to clear.
namespace online {

constexpr int kMaxRoomsRemoved = 199;

struct ChannelChoice {
    enum Kind { Nothing, Channel, RemoveRooms };
    Kind kind = Nothing;
    int value = 0;
};

// Only whole numbers count: "100".."999" is a channel; for the administrator
// "1".."199" (digits only, no sign or blanks) clears that many rooms.
ChannelChoice ReadChannelText(std::string_view text, bool administrator);

// The administrator's id has the game network's form, "G:" and ten digits; an
// empty or malformed configured id names no one.
bool IsAdministratorId(std::string_view playerId, std::string_view configuredId);

// The administrator's id as the build configured it.
const char* ConfiguredAdministratorId();

// The alert with its number field; Ok hands the typed text to onOk.
AlertRequest MakeChannelAlert(std::function<void(const std::string& text)> onOk);

}  // namespace online
