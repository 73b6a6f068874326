/*
 * Measures and draws UTF-8 text with FreeType into an 8-bit coverage buffer. FaceOf starts the
 * library on first use, finds a file through FindFontFile, and caches one open face per file. Both
 * entry points decode into static code-point buffers, so they are not reentrant. Sizes are set at
 * 72 dpi, so point sizes are pixel sizes. Measuring and drawing both advance by unhinted widths,
 * so a measured width matches the drawn one.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/TextRasterizer.h"
#include "engine/system/Log.h"
#include "platform/FontFiles.h"

namespace {

// The system font the text font measures with: a Helvetica-metric sans.
constexpr const char* kSystemFamily = "Liberation Sans";
// A text longer than this many code points is rejected whole by DecodeUtf8, not truncated.
constexpr size_t kMaxCodePoints = 4096;

FT_Library g_library = nullptr;
// Makes a failed FT_Init_FreeType final: later calls return null without trying again or logging
// again.
bool g_libraryFailed = false;

struct OpenFace {
    std::string file;
    FT_Face face;
};
// Faces are never closed; once eight are open, any new file is refused and logged.
constexpr int kMaxFaces = 8;
OpenFace g_faces[kMaxFaces];
int g_faceCount = 0;

FT_Face FaceOf(const char* family, bool bold) {
    if (g_library == nullptr) {
        if (g_libraryFailed) {
            return nullptr;
        }
        if (FT_Init_FreeType(&g_library) != 0) {
            g_libraryFailed = true;
            sys::Log("text: FreeType does not start");
            return nullptr;
        }
    }
    // FindFontFile's text lives for the process, but the cache copies it into a std::string
    // anyway.
    const char* file = FindFontFile(family, bold);
    if (file == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < g_faceCount; ++i) {
        // Compared by content, so two families that resolve to the same file share one face.
        if (g_faces[i].file == file) {
            return g_faces[i].face;
        }
    }
    if (g_faceCount == kMaxFaces) {
        sys::Log("text: too many fonts, \"%s\" not opened", file);
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(g_library, file, 0, &face) != 0) {
        sys::Log("text: cannot open font %s", file);
        return nullptr;
    }
    g_faces[g_faceCount++] = {file, face};
    return face;
}

bool SetSize(FT_Face face, double pointSize) {
    // Written as !(pointSize > 0) so that NaN is refused along with zero and negatives.
    if (!(pointSize > 0) || pointSize > 4096) {
        return false;
    }
    // 26.6 fixed point: 12.5 pt becomes 800.
    return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pointSize * 64)), 72,
                            72) == 0;
}

// Strict UTF-8: no stray continuation bytes, overlong forms, surrogates,
// values above U+10FFFF or cut-off sequences. Returns the number of code
// points written to `out` (at most `capacity`), or -1 when invalid.
long DecodeUtf8(const char* text, size_t length, uint32_t* out, size_t capacity) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t count = 0;
    size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        uint32_t cp;
        size_t n;
        uint32_t min;
        if (c < 0x80) {
            cp = c;
            n = 1;
            min = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
            min = 0x10000;
        } else {
            return -1;
        }
        // A lead byte whose sequence runs past length, such as a lone C3 at the end, makes the
        // whole text invalid.
        if (i + n > length) {
            return -1;
        }
        for (size_t k = 1; k < n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return -1;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // min rejects overlong forms: C0 80 decodes to 0, below 0x80. C3 A9 gives (0x03 << 6) |
        // 0x29 = 0xE9 and is kept.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return -1;
        }
        // Overflowing the buffer fails like bad input, so the caller never sees a cut-off text.
        if (count == capacity) {
            return -1;
        }
        out[count++] = cp;
        i += n;
    }
    return static_cast<long>(count);
}

// Unhinted advance in pixels, so that measuring and drawing agree.
double Advance(FT_Face face, uint32_t cp) {
    if (FT_Load_Char(face, cp, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return 0;
    }
    // linearHoriAdvance is 16.16 fixed point, so dividing by 65536 gives pixels.
    return face->glyph->linearHoriAdvance / 65536.0;
}

double LineHeight(FT_Face face, double pointSize) {
    // Font units scaled to the size: ascender 1854, descender -434 and 2048 units per em at 10 pt
    // give 11.17.
    return (face->ascender - face->descender) * pointSize / face->units_per_EM;
}

}  // namespace

TextExtent MeasureSystemBoldText(const char* utf8, size_t length, double pointSize) {
    static uint32_t codePoints[kMaxCodePoints];
    const long count = utf8 == nullptr ? -1 : DecodeUtf8(utf8, length, codePoints, kMaxCodePoints);
    // Empty and invalid text both measure {0, 0}.
    if (count <= 0) {
        return {0, 0};
    }
    FT_Face face = FaceOf(kSystemFamily, true);
    if (face == nullptr || !SetSize(face, pointSize)) {
        return {0, 0};
    }
    double widest = 0;
    double line = 0;
    // A trailing newline still counts a line, so "A\n" is two lines high.
    int lines = 1;
    for (long i = 0; i < count; ++i) {
        if (codePoints[i] == '\n') {
            ++lines;
            line = 0;
            continue;
        }
        line += Advance(face, codePoints[i]);
        widest = std::fmax(widest, line);
    }
    return {widest, lines * LineHeight(face, pointSize)};
}

bool RasterizeText(const char* utf8, size_t length, const char* family, double pointSize,
                   TextAlignment alignment, double boxWidth, double boxHeight, uint8_t* pixels,
                   int pixelsWide, int pixelsHigh) {
    static uint32_t codePoints[kMaxCodePoints];
    static double advances[kMaxCodePoints];
    if (utf8 == nullptr || pixels == nullptr || pixelsWide <= 0 || pixelsHigh <= 0) {
        return false;
    }
    const long count = DecodeUtf8(utf8, length, codePoints, kMaxCodePoints);
    if (count <= 0) {
        return false;
    }
    // A null family falls back to the system family, in the regular weight, while
    // MeasureSystemBoldText uses the bold face.
    FT_Face face = FaceOf(family == nullptr ? kSystemFamily : family, false);
    if (face == nullptr || !SetSize(face, pointSize)) {
        return false;
    }
    for (long i = 0; i < count; ++i) {
        advances[i] = codePoints[i] == '\n' ? 0 : Advance(face, codePoints[i]);
    }
    const double lineHeight = LineHeight(face, pointSize);
    const double ascender = face->ascender * pointSize / face->units_per_EM;
    // The small slack lets a line whose width equals the box fit despite rounding in the summed
    // advances.
    const double fits = boxWidth + 0.01;

    long start = 0;
    int lineIndex = 0;
    while (start < count) {
        // Greedy word wrap: the line ends at a newline, or before the word that
        // would overflow the box (a word wider than the box keeps a line of its own).
        long end = start;
        double width = 0;
        long lastBreak = -1;
        double widthAtBreak = 0;
        while (end < count && codePoints[end] != '\n') {
            if (codePoints[end] == ' ') {
                lastBreak = end;
                widthAtBreak = width;
            }
            // lastBreak > start means a line breaks only at a space inside it, so a word that
            // alone is wider than the box runs on to the next space.
            if (width + advances[end] > fits && end > start && codePoints[end] != ' ' &&
                lastBreak > start) {
                // The line ends before the space, with the width measured up to that space, so
                // alignment ignores the space.
                end = lastBreak;
                width = widthAtBreak;
                break;
            }
            width += advances[end];
            ++end;
        }
        double penX = 0;
        if (alignment == TextAlignment::Center) {
            penX = (boxWidth - width) / 2;
        } else if (alignment == TextAlignment::Right) {
            penX = boxWidth - width;
        }
        const double baseline = ascender + lineIndex * lineHeight;
        // Drawing stops at the first line whose top is at or below the box's bottom; later text is
        // dropped and true is still returned.
        if (baseline - ascender >= boxHeight) {
            break;
        }
        for (long i = start; i < end; ++i) {
            // Glyphs are rendered with light hinting but placed by the unhinted advances, so their
            // positions follow the measured widths.
            if (FT_Load_Char(face, codePoints[i], FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
                const FT_Bitmap& bitmap = face->glyph->bitmap;
                // Only 8-bit grey bitmaps are copied; a glyph in any other mode is skipped while
                // its advance still moves the pen.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    const int left = static_cast<int>(std::lround(penX)) + face->glyph->bitmap_left;
                    const int top =
                        static_cast<int>(std::lround(baseline)) - face->glyph->bitmap_top;
                    for (unsigned row = 0; row < bitmap.rows; ++row) {
                        const int y = top + static_cast<int>(row);
                        if (y < 0 || y >= pixelsHigh) {
                            continue;
                        }
                        const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
                        for (unsigned col = 0; col < bitmap.width; ++col) {
                            const int x = left + static_cast<int>(col);
                            if (x < 0 || x >= pixelsWide) {
                                continue;
                            }
                            // pixels is one byte per pixel with rows pixelsWide apart; each glyph
                            // row and column is clipped separately.
                            uint8_t& dst = pixels[y * pixelsWide + x];
                            const int sum = dst + src[col];
                            // Overlapping glyphs add and saturate: 200 + 100 gives 255.
                            dst = static_cast<uint8_t>(sum > 255 ? 255 : sum);
                        }
                    }
                }
            }
            penX += advances[i];
        }
        // Skip the newline or the space the line broke at.
        start = end < count ? end + 1 : end;
        ++lineIndex;
    }
    return true;
}
