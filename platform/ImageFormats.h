#pragma once
#include <cstddef>
#include <string>

// The two image formats of the bundle, each decoded by its Debian library
// (libspng, libjpeg-turbo) within limits of its own on top of the pixel
// budget of engine/graphics/ImageDecoder.h.
enum class FormatDecode {
    Decoded,   // pixels hold width x height straight-alpha RGBA8, row 0 on top
    TooLarge,  // width x height read from the header is above the budget; nothing decoded
    Failed,    // reason says why, in the library's words
};

struct FormatImage {
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;  // malloc'd
    std::string reason;
};

FormatDecode DecodePng(const unsigned char* data, size_t size, FormatImage* image);
FormatDecode DecodeJpeg(const unsigned char* data, size_t size, FormatImage* image);

// No single block a library asks for may be larger: an RGBA image at the
// pixel budget is 16 MB; anything beyond is a hostile stream.
constexpr size_t kMaxCodecBlock = 64u << 20;

struct DecodedImage;
// DecodeImageFile without its log line: a failure leaves the line in *message.
// Safe on any thread.
bool DecodeImageFileQuietly(const char* path, DecodedImage* image, std::string* message);
