/*
 * Turns PNG or JPEG bytes, from a file or from memory, into premultiplied RGBA8 pixels.
 * DecodeImageFile first asks the predecoder for a result made ahead on a worker thread; if it has
 * none, the file is read here through DecodeImageFileQuietly. Every path ends in Decode, which
 * checks the signature, hands the bytes to the format's decoder and premultiplies. A failure
 * becomes one message line, and only the logging entry points write it to the log.
 */
#include "engine/graphics/ImageDecoder.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/system/Log.h"
#include "platform/ImageFormats.h"
#include "platform/ImagePredecoder.h"

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const unsigned char kJpegSignature[3] = {0xff, 0xd8, 0xff};

bool StartsWith(const unsigned char* data, size_t size, const unsigned char* signature,
                size_t length) {
    return size >= length && memcmp(data, signature, length) == 0;
}

// Scales colour by alpha, rounding to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 =
// 100. Opaque pixels are skipped because the formula would leave them unchanged.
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

// Formats into a 1024-byte buffer, so longer lines are truncated. It always returns false, so
// callers can return its result directly.
__attribute__((format(printf, 2, 3))) bool Refuse(std::string* message, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *message = line;
    return false;
}

bool Decode(const char* what, const unsigned char* data, size_t size, DecodedImage* image,
            std::string* message) {
    // The signature alone picks the decoder; data too short for either signature is refused here.
    const bool png = StartsWith(data, size, kPngSignature, sizeof kPngSignature);
    if (!png && !StartsWith(data, size, kJpegSignature, sizeof kJpegSignature)) {
        return Refuse(message, "Image %s is not a PNG or JPEG file", what);
    }
    FormatImage decoded;
    const FormatDecode result =
        png ? DecodePng(data, size, &decoded) : DecodeJpeg(data, size, &decoded);
    if (result == FormatDecode::Failed) {
        return Refuse(message, "Cannot decode %s image %s: %s", png ? "PNG" : "JPEG", what,
                      decoded.reason.c_str());
    }
    // A width or height that is not positive is refused with the same message as an image over the
    // pixel budget.
    if (result == FormatDecode::TooLarge || decoded.width <= 0 || decoded.height <= 0) {
        free(decoded.pixels);
        return Refuse(message, "Image %s is %dx%d, too large to load (at most %ld pixels)", what,
                      decoded.width, decoded.height, kMaxImagePixels);
    }
    Premultiply(decoded.pixels, decoded.width, decoded.height);
    image->width = decoded.width;
    image->height = decoded.height;
    image->pixels = decoded.pixels;
    return true;
}

}  // namespace

bool DecodeImageFileQuietly(const char* path, DecodedImage* image, std::string* message) {
    *image = DecodedImage();
    FILE* f = fopen(path, "rb");
    if (!f) {
        return Refuse(message, "Cannot read image %s", path);
    }
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) {
        size = ftell(f);
        rewind(f);
    }
    if (size < 0 || size > kMaxImageFileBytes) {
        fclose(f);
        return Refuse(message, "Image %s is not a readable file of at most %ld bytes", path,
                      kMaxImageFileBytes);
    }
    // An empty file still gets a one-byte buffer, so a null from malloc means only failure; its
    // zero bytes then fail the signature check in Decode.
    unsigned char* data = static_cast<unsigned char*>(malloc(size > 0 ? size_t(size) : 1));
    const bool read = data && fread(data, 1, size_t(size), f) == size_t(size);
    fclose(f);
    if (!read) {
        free(data);
        return Refuse(message, "Cannot read image %s", path);
    }
    const bool ok = Decode(path, data, size_t(size), image, message);
    free(data);
    return ok;
}

bool DecodeImageFile(const char* path, DecodedImage* image) {
    *image = DecodedImage();
    if (!path) {
        return false;
    }
    bool ok = false;
    std::string message;
    // The predecoder answers only for a path it was given and has not handed out yet; any other
    // path is decoded here on the calling thread.
    if (!TakePredecodedImage(path, image, &ok, &message)) {
        ok = DecodeImageFileQuietly(path, image, &message);
    }
    if (!ok) {
        sys::Log("%s", message.c_str());
    }
    return ok;
}

bool DecodeImageMemory(const unsigned char* data, int size, DecodedImage* image) {
    *image = DecodedImage();
    if (!data || size <= 0) {
        return false;
    }
    std::string message;
    const bool ok = Decode("in memory", data, size_t(size), image, &message);
    if (!ok) {
        sys::Log("%s", message.c_str());
    }
    return ok;
}

void FreeDecodedImage(DecodedImage* image) {
    free(image->pixels);
    *image = DecodedImage();
}
