#pragma once

// Converts a touch location in window points (origin top left) to the
// logical screen, 800 units wide: x = location.x * touchRatio / width and
// y = location.y * touchRatio / width, the width for y too so that both share
// one scale. touchRatio is the screen scale times 800, framebufferWidth the
// drawable width in pixels. False, with (0, 0), when there is no framebuffer
// width to divide by.
bool ConvertTouchToLogical(double locationX, double locationY, float touchRatio,
                           int framebufferWidth, float* x, float* y);
