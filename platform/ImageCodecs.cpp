#include "platform/ImageCodecs.h"

#include <cstdlib>

namespace {

void* CodecMalloc(size_t size) {
    return size > kMaxCodecBlock ? nullptr : malloc(size);
}

void* CodecRealloc(void* block, size_t size) {
    return size > kMaxCodecBlock ? nullptr : realloc(block, size);
}

}  // namespace

// Our own static copy, so that only PNG and JPEG can ever be decoded and every
// allocation goes through the bound above.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MALLOC(size) CodecMalloc(size)
#define STBI_REALLOC(block, size) CodecRealloc(block, size)
#define STBI_FREE(block) free(block)
#include <stb_image.h>

namespace {

const char* Reason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "corrupt data";
}

// This decoder copies a Huffman table's symbols without checking that their
// count (the sum of its 16 code-length counts) fits its 256 places, writing
// the rest over its own state. Every FF C4 pair in the file is read as a table
// segment here, even inside other segments, so no table can reach it unchecked.
bool JpegTablesFit(const unsigned char* data, int size) {
    for (int at = 0; at + 4 <= size; ++at) {
        if (data[at] != 0xff || data[at + 1] != 0xc4) {
            continue;
        }
        const int length = data[at + 2] << 8 | data[at + 3];
        const int end = at + 2 + length < size ? at + 2 + length : size;
        int p = at + 4;
        while (p + 17 <= end) {
            int symbols = 0;
            for (int i = 1; i <= 16; ++i) {
                symbols += data[p + i];
            }
            if (symbols > 256) {
                return false;
            }
            p += 17 + symbols;
        }
    }
    return true;
}

}  // namespace

// The format's own routines are called directly: the generic entry points try
// PNG first and leave its "bad png sig" as the reason a JPEG failed.
bool ReadImageSize(ImageFormat format, const unsigned char* data, int size, int* width, int* height,
                   const char** reason) {
    if (format == ImageFormat::Jpeg && !JpegTablesFit(data, size)) {
        *reason = "Huffman table too large";
        return false;
    }
    stbi__g_failure_reason = nullptr;
    stbi__context s;
    stbi__start_mem(&s, data, size);
    int channels = 0;
    const int ok = format == ImageFormat::Png ? stbi__png_info(&s, width, height, &channels)
                                              : stbi__jpeg_info(&s, width, height, &channels);
    if (!ok) {
        *reason = Reason();
        return false;
    }
    return true;
}

unsigned char* DecodeImagePixels(ImageFormat format, const unsigned char* data, int size, int width,
                                 int height, const char** reason) {
    if (format == ImageFormat::Jpeg && !JpegTablesFit(data, size)) {
        *reason = "Huffman table too large";
        return nullptr;
    }
    stbi__g_failure_reason = nullptr;
    stbi__context s;
    stbi__start_mem(&s, data, size);
    stbi__result_info info = {};
    int w = 0;
    int h = 0;
    int channels = 0;
    void* pixels = format == ImageFormat::Png ? stbi__png_load(&s, &w, &h, &channels, 4, &info)
                                              : stbi__jpeg_load(&s, &w, &h, &channels, 4, &info);
    if (pixels && info.bits_per_channel == 16) {
        pixels = stbi__convert_16_to_8(static_cast<stbi__uint16*>(pixels), w, h, 4);
    }
    if (!pixels) {
        *reason = Reason();
        return nullptr;
    }
    if (w != width || h != height) {
        free(pixels);
        *reason = "size differs from the header";
        return nullptr;
    }
    return static_cast<unsigned char*>(pixels);
}

void FreeImagePixels(unsigned char* pixels) {
    free(pixels);
}
