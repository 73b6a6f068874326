/*
 * Maps a touch point to 800-wide logical coordinates by scaling both axes by touchRatio over the
 * framebuffer width, refusing when that width is not positive.
 */
#include "platform/TouchConversion.h"

bool ConvertTouchToLogical(double locationX, double locationY, float touchRatio,
                           int framebufferWidth, float* x, float* y) {
    if (framebufferWidth <= 0) {
        // A touch before the first framebuffer: no scale yet.
        *x = 0.0f;
        *y = 0.0f;
        return false;
    }
    *x = static_cast<float>(locationX * touchRatio / framebufferWidth);
    *y = static_cast<float>(locationY * touchRatio / framebufferWidth);
    return true;
}
