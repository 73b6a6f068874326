/*
 * Holds the platform's pad flag and the screen-shape test that decides it.
 */
#include "platform/Device.h"

#include "engine/system/Device.h"

namespace sys {

namespace {
bool s_bPad = false;
}

bool IsPadShape(int width, int height) {
    const int longSide = width > height ? width : height;
    const int shortSide = width > height ? height : width;
    // 1024x768: 3072 <= 3072, a pad; 1136x640: 3408 > 2560, not.
    return shortSide > 0 && longSide * 3 <= shortSide * 4;
}

void SetDeviceIsPad(bool pad) {
    s_bPad = pad;
}

bool DeviceIsPad() {
    return s_bPad;
}

}  // namespace sys
