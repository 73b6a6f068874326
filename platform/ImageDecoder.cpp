#include "engine/graphics/ImageDecoder.h"

#include <stb_image.h>

#include "engine/system/Log.h"

namespace {

// Larger images are refused before their pixels are allocated.
constexpr int kMaxDimension = 16384;

void Premultiply(unsigned char* pixels, int width, int height) {
    const long count = static_cast<long>(width) * height;
    for (long i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * 4;
        const unsigned a = p[3];
        if (a == 255) {
            continue;
        }
        p[0] = static_cast<unsigned char>((p[0] * a + 127) / 255);
        p[1] = static_cast<unsigned char>((p[1] * a + 127) / 255);
        p[2] = static_cast<unsigned char>((p[2] * a + 127) / 255);
    }
}

bool SizeAllowed(const char* what, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        sys::Log("Image %s is %dx%d, too large to load", what, width, height);
        return false;
    }
    return true;
}

bool Finish(const char* what, unsigned char* pixels, int width, int height, DecodedImage* image) {
    if (!pixels) {
        sys::Log("Cannot decode image %s: %s", what, stbi_failure_reason());
        return false;
    }
    Premultiply(pixels, width, height);
    image->width = width;
    image->height = height;
    image->pixels = pixels;
    return true;
}

}  // namespace

bool DecodeImageFile(const char* path, DecodedImage* image) {
    *image = DecodedImage();
    if (!path) {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info(path, &width, &height, &channels) && !SizeAllowed(path, width, height)) {
        return false;
    }
    unsigned char* pixels = stbi_load(path, &width, &height, &channels, 4);
    return Finish(path, pixels, width, height, image);
}

bool DecodeImageMemory(const unsigned char* data, int size, DecodedImage* image) {
    *image = DecodedImage();
    if (!data || size <= 0) {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(data, size, &width, &height, &channels) &&
        !SizeAllowed("in memory", width, height)) {
        return false;
    }
    unsigned char* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    return Finish("in memory", pixels, width, height, image);
}

void FreeDecodedImage(DecodedImage* image) {
    if (image->pixels) {
        stbi_image_free(image->pixels);
    }
    *image = DecodedImage();
}
