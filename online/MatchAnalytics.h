#pragma once
#include <cstdint>
#include <string>

// The one analytics event of a match: which rating band and driver side met,
// and how long the search took.
namespace online {

inline constexpr const char* kSelectContentEvent = "select_content";
inline constexpr const char* kContentTypeKey = "content_type";
inline constexpr const char* kValueKey = "value";

// "channel%d" / "rchannel%d" of the rating band in tens, two digits at least.
std::string SelectContentText(int32_t rating, bool rightDriver);
// Whole seconds spent searching, within 2..30.
int64_t SelectContentValue(float searchSeconds);

}  // namespace online
