/*
 * Decodes a PNG held in memory into RGBA8 pixels with libspng. Every allocation the codec makes
 * goes through bounded allocators, and limits on image size and ancillary chunks are set before
 * parsing starts. The header is read first, so the dimensions reach the caller even when the image
 * is refused as too large. On success the caller receives a malloc'd buffer in image->pixels.
 */
#include <spng.h>

#include <cstdint>
#include <cstdlib>

#include "engine/graphics/ImageDecoder.h"
#include "platform/ImageFormats.h"

namespace {

// Ancillary chunks the game never reads (text, profiles) are kept small: one
// may not exceed 1 MB and all of them together 4 MB.
constexpr size_t kMaxChunkBytes = 1u << 20;
constexpr size_t kMaxChunkCache = 4u << 20;

// Any single request above kMaxCodecBlock fails as if memory ran out, so no header value can make
// the codec reserve a bigger block.
void* BoundedMalloc(size_t size) {
    return size > kMaxCodecBlock ? nullptr : malloc(size);
}

void* BoundedRealloc(void* block, size_t size) {
    return size > kMaxCodecBlock ? nullptr : realloc(block, size);
}

void* BoundedCalloc(size_t count, size_t size) {
    // Divides instead of multiplying, so count × size cannot overflow before the check; a size of
    // 0 skips the test.
    return size != 0 && count > kMaxCodecBlock / size ? nullptr : calloc(count, size);
}

struct Context {
    spng_ctx* ctx;
    // The context is freed by the destructor on every return path of DecodePng.
    explicit Context(spng_alloc* alloc) : ctx(spng_ctx_new2(alloc, SPNG_CTX_IGNORE_ADLER32)) {}
    ~Context() { spng_ctx_free(ctx); }
};

FormatDecode Fail(FormatImage* image, int error) {
    image->reason = spng_strerror(error);
    return FormatDecode::Failed;
}

}  // namespace

FormatDecode DecodePng(const unsigned char* data, size_t size, FormatImage* image) {
    spng_alloc alloc = {BoundedMalloc, BoundedRealloc, BoundedCalloc, free};
    Context png(&alloc);
    if (!png.ctx) {
        image->reason = "out of memory";
        return FormatDecode::Failed;
    }
    // Checksums are not checked, as before: the bundle is made by our own tools.
    spng_set_crc_action(png.ctx, SPNG_CRC_USE, SPNG_CRC_USE);
    spng_set_image_limits(png.ctx, uint32_t(kMaxImagePixels), uint32_t(kMaxImagePixels));
    spng_set_chunk_limits(png.ctx, kMaxChunkBytes, kMaxChunkCache);
    int error = spng_set_png_buffer(png.ctx, data, size);
    spng_ihdr ihdr = {};
    if (error == 0) {
        error = spng_get_ihdr(png.ctx, &ihdr);
    }
    if (error != 0) {
        return Fail(image, error);
    }
    // The dimensions are filled in before the size check, so a TooLarge result still reports them.
    image->width = int(ihdr.width);
    image->height = int(ihdr.height);
    if (long(ihdr.width) * long(ihdr.height) > kMaxImagePixels) {
        return FormatDecode::TooLarge;
    }
    size_t bytes = 0;
    error = spng_decoded_image_size(png.ctx, SPNG_FMT_RGBA8, &bytes);
    if (error != 0) {
        return Fail(image, error);
    }
    // The output buffer comes from plain malloc, outside the bounded allocators. It is freed here
    // only when decoding fails; otherwise it passes to the image.
    unsigned char* pixels = static_cast<unsigned char*>(malloc(bytes));
    if (!pixels) {
        image->reason = "out of memory";
        return FormatDecode::Failed;
    }
    // A transparent colour (tRNS) becomes alpha; no gamma is applied.
    error = spng_decode_image(png.ctx, pixels, bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (error != 0) {
        free(pixels);
        return Fail(image, error);
    }
    image->pixels = pixels;
    return FormatDecode::Decoded;
}
