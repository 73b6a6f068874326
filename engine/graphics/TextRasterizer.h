#pragma once
#include <cstddef>
#include <cstdint>

// Text measuring and rasterising, served by the platform's font engine. One
// point is one pixel. Text that is not valid UTF-8 measures zero and draws
// nothing.

struct TextExtent {
    double width;
    double height;
};

// Size of the text set in the platform's bold system font: the widest line by
// the number of lines times the line height. Empty text measures zero.
TextExtent MeasureSystemBoldText(const char* utf8, size_t length, double pointSize);

// Horizontal placement of each line inside its box.
enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };

// Sets the text in `family` at pointSize into the box (0, 0, boxWidth,
// boxHeight) of an 8-bit coverage buffer of pixelsWide x pixelsHigh (row 0 at
// the top), top-aligned, wrapped at spaces to the box width. Coverage is
// added to what the buffer holds. False when nothing could be drawn.
bool RasterizeText(const char* utf8, size_t length, const char* family, double pointSize,
                   TextAlignment alignment, double boxWidth, double boxHeight, uint8_t* pixels,
                   int pixelsWide, int pixelsHigh);
