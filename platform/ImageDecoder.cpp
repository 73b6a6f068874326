#include "engine/graphics/ImageDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/system/Log.h"
#include "platform/ImageCodecs.h"

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const unsigned char kJpegSignature[3] = {0xff, 0xd8, 0xff};

bool StartsWith(const unsigned char* data, int size, const unsigned char* signature, int length) {
    return size >= length && memcmp(data, signature, static_cast<size_t>(length)) == 0;
}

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

bool Decode(const char* what, const unsigned char* data, int size, DecodedImage* image) {
    ImageFormat format;
    if (StartsWith(data, size, kPngSignature, sizeof kPngSignature)) {
        format = ImageFormat::Png;
    } else if (StartsWith(data, size, kJpegSignature, sizeof kJpegSignature)) {
        format = ImageFormat::Jpeg;
    } else {
        sys::Log("Image %s is not a PNG or JPEG file", what);
        return false;
    }
    const char* kind = format == ImageFormat::Png ? "PNG" : "JPEG";
    const char* reason = nullptr;
    int width = 0;
    int height = 0;
    if (!ReadImageSize(format, data, size, &width, &height, &reason)) {
        sys::Log("Cannot decode %s image %s: %s", kind, what, reason);
        return false;
    }
    if (width <= 0 || height <= 0 || static_cast<long>(width) * height > kMaxImagePixels) {
        sys::Log("Image %s is %dx%d, too large to load (at most %ld pixels)", what, width, height,
                 kMaxImagePixels);
        return false;
    }
    unsigned char* pixels = DecodeImagePixels(format, data, size, width, height, &reason);
    if (!pixels) {
        sys::Log("Cannot decode %s image %s: %s", kind, what, reason);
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
    FILE* f = fopen(path, "rb");
    if (!f) {
        sys::Log("Cannot read image %s", path);
        return false;
    }
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) {
        size = ftell(f);
        rewind(f);
    }
    if (size < 0 || size > kMaxImageFileBytes) {
        fclose(f);
        sys::Log("Image %s is not a readable file of at most %ld bytes", path, kMaxImageFileBytes);
        return false;
    }
    unsigned char* data = static_cast<unsigned char*>(malloc(size > 0 ? size_t(size) : 1));
    const bool read = data && fread(data, 1, size_t(size), f) == size_t(size);
    fclose(f);
    if (!read) {
        free(data);
        sys::Log("Cannot read image %s", path);
        return false;
    }
    const bool ok = Decode(path, data, static_cast<int>(size), image);
    free(data);
    return ok;
}

bool DecodeImageMemory(const unsigned char* data, int size, DecodedImage* image) {
    *image = DecodedImage();
    if (!data || size <= 0) {
        return false;
    }
    return Decode("in memory", data, size, image);
}

void FreeDecodedImage(DecodedImage* image) {
    FreeImagePixels(image->pixels);
    *image = DecodedImage();
}
