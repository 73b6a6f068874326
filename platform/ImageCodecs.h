#pragma once
#include <cstddef>

// The two image formats of the bundle, decoded by a private copy of stb_image
// that knows no other format and allocates within a fixed bound.
enum class ImageFormat { Png, Jpeg };

// Reads the pixel size from the format's header without decoding the image.
// False with the decoder's reason when the header is not well formed.
bool ReadImageSize(ImageFormat format, const unsigned char* data, int size, int* width, int* height,
                   const char** reason);

// Decodes to straight-alpha RGBA8, row 0 at the top, of exactly width x height
// pixels (as read from the header). Null with the decoder's reason on failure.
// Free with FreeImagePixels.
unsigned char* DecodeImagePixels(ImageFormat format, const unsigned char* data, int size, int width,
                                 int height, const char** reason);
void FreeImagePixels(unsigned char* pixels);

// No single block the decoder asks for may be larger: a 16-bit RGBA image at
// the pixel budget needs 32 MB, anything beyond is a zlib stream that expands
// without end.
constexpr size_t kMaxCodecBlock = 64u << 20;
