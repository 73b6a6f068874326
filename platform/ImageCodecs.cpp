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

}  // namespace

// The format's own routines are called directly: the generic entry points try
// PNG first and leave its "bad png sig" as the reason a JPEG failed.
bool ReadImageSize(ImageFormat format, const unsigned char* data, int size, int* width, int* height,
                   const char** reason) {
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
