/*
 * Formats the two values of the match analytics event: a rating band with the driver side, and the
 * clamped search time.
 */
#include "online/MatchAnalytics.h"

#include <cmath>
#include <cstdio>

namespace online {

std::string SelectContentText(int32_t rating, bool rightDriver) {
    // Rating 0 gives (0 + 10000) / 1000 * 10 = 100, so "channel100"; rating 2500 on the right
    // gives "rchannel120".
    const int64_t band = (static_cast<int64_t>(rating) + 10000) / 1000 * 10;
    char text[48];
    snprintf(text, sizeof text, band < 10 ? "%s0%lld" : "%s%lld",
             rightDriver ? "rchannel" : "channel", static_cast<long long>(band));
    return text;
}

int64_t SelectContentValue(float searchSeconds) {
    // NaN lands on 2; 7.9 seconds truncates to 7.
    if (!std::isfinite(searchSeconds) || searchSeconds < 2.0f) {
        return 2;
    }
    if (searchSeconds > 30.0f) {
        return 30;
    }
    return static_cast<int64_t>(searchSeconds);
}

}  // namespace online
