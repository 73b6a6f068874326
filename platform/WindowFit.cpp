#include "platform/WindowFit.h"

#include <cstdint>

WindowSize FitWindowSize(WindowSize wanted, WindowSize usable) {
    if (usable.width <= 0 || usable.height <= 0 || wanted.width <= 0 || wanted.height <= 0 ||
        (wanted.width <= usable.width && wanted.height <= usable.height)) {
        return wanted;
    }
    // Whichever side runs out first sets the scale; the other is rounded
    // down so that it fits too.
    const int64_t w = wanted.width;
    const int64_t h = wanted.height;
    WindowSize fitted = usable.width * h <= usable.height * w
                            ? WindowSize{usable.width, static_cast<int>(usable.width * h / w)}
                            : WindowSize{static_cast<int>(usable.height * w / h), usable.height};
    // Below this the game's screens cannot be laid out; such a window runs
    // off a tiny screen instead.
    constexpr int64_t kMinSide = 320;
    if (fitted.width < kMinSide || fitted.height < kMinSide) {
        fitted = w <= h
                     ? WindowSize{static_cast<int>(kMinSide), static_cast<int>(kMinSide * h / w)}
                     : WindowSize{static_cast<int>(kMinSide * w / h), static_cast<int>(kMinSide)};
    }
    return fitted;
}
