#pragma once

// Writes RGBA8 pixels (row 0 = top) to a PNG file. False when the file
// cannot be written.
bool WritePng(const char* path, int width, int height, const unsigned char* rgba);

// Reads the bound framebuffer's pixels in the rectangle (x, y, width, height),
// GL convention with y from the bottom, and writes them to a PNG file the
// right way up.
bool WriteScreenshot(const char* path, int x, int y, int width, int height);
