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
    if (usable.width * h <= usable.height * w) {
        return {usable.width, static_cast<int>(usable.width * h / w)};
    }
    return {static_cast<int>(usable.height * w / h), usable.height};
}
