// libFuzzer target for the image decoder: any bytes give either a PNG or JPEG
// within the pixel budget, fully written, or no image at all. Its own seeds
// (tests/fuzz/seeds/images) are damaged files that once made a decoder write
// or read out of bounds.
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/ImageDecoder.h"
#include "engine/system/Log.h"

namespace {

void Quiet(const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sys::SetLogSink(Quiet, nullptr);
    if (size > size_t(kMaxImageFileBytes)) {
        return 0;
    }
    DecodedImage image;
    if (DecodeImageMemory(data, int(size), &image)) {
        if (image.width <= 0 || image.height <= 0 ||
            long(image.width) * image.height > kMaxImagePixels || !image.pixels) {
            abort();
        }
        // Every byte is there and premultiplied: no colour above its alpha.
        const long count = long(image.width) * image.height;
        for (long i = 0; i < count; ++i) {
            const unsigned char* p = image.pixels + i * 4;
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) {
                abort();
            }
        }
    } else if (image.pixels || image.width || image.height) {
        abort();
    }
    FreeDecodedImage(&image);
    return 0;
}
