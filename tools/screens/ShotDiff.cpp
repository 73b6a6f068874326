// Compares two screenshots pixel by pixel: exits 0 when they are the same
// picture, otherwise says how they differ and exits 1.
//
//   shot_diff EXPECTED.png ACTUAL.png
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/graphics/ImageDecoder.h"
#include "tools/cli/ToolArguments.h"

// Decodes both files, then compares their sizes and each 4-byte pixel. On a difference it prints
// the number of differing pixels and the smallest box that holds them all.
int main(int argc, char** argv) {
    const ToolArguments args = ReadToolArguments(
        argc, argv, "shot_diff", "EXPECTED.png ACTUAL.png",
        "Exits 0 when the two are the same picture; otherwise says how they differ\n"
        "and exits 1.",
        {}, 2, 2);
    // The argument reader asks for exactly two operands. A status of 0 or more (usage shown, or a
    // bad command line) ends the program here.
    if (args.status >= 0) {
        return args.status;
    }
    const char* const files[2] = {args.operands[0].c_str(), args.operands[1].c_str()};
    DecodedImage images[2];
    for (int i = 0; i < 2; ++i) {
        if (!DecodeImageFile(files[i], &images[i])) {
            fprintf(stderr, "cannot read %s as a picture\n", files[i]);
            return 1;
        }
    }
    const DecodedImage& a = images[0];
    const DecodedImage& b = images[1];
    int status = 0;
    // Pictures of different sizes are reported without comparing any pixels.
    if (a.width != b.width || a.height != b.height) {
        printf("%s is %dx%d, %s is %dx%d\n", files[0], a.width, a.height, files[1], b.width,
               b.height);
        status = 1;
    } else {
        long differing = 0;
        // The box starts out inverted, so the first differing pixel sets all four edges.
        int left = a.width, top = a.height, right = -1, bottom = -1;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                // Rows are packed at 4 bytes per pixel. In a 10-pixel-wide picture, pixel x 2, y 1
                // starts at (1*10+2)*4 = 48.
                const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
                // The comparison is exact, so any change in any channel, alpha included, counts as
                // a difference.
                if (memcmp(a.pixels + at, b.pixels + at, 4) != 0) {
                    ++differing;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (differing > 0) {
            printf("%s and %s differ in %ld of %d pixels, within x %d..%d, y %d..%d\n", files[0],
                   files[1], differing, a.width * a.height, left, right, top, bottom);
            status = 1;
        }
    }
    FreeDecodedImage(&images[0]);
    FreeDecodedImage(&images[1]);
    return status;
}
