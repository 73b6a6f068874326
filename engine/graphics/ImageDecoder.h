#pragma once

// Image decoding, served by the platform. Pixels are RGBA8 with the colour
// premultiplied by alpha, row 0 is the top row of the image.
struct DecodedImage {
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;  // width * height * 4 bytes; free with FreeDecodedImage
};

// The most pixels an image may have. The bundle's largest images are 1024 x
// 1024 and image textures are scaled down to 1024 a side anyway; four times
// that (2048 x 2048, 16 MB decoded) leaves room for larger art while a hostile
// header can no longer ask for gigabytes.
constexpr long kMaxImagePixels = 2048L * 2048;
// Files above this are refused unread: the budget's largest PNG, stored
// without compression, is 16 MB.
constexpr long kMaxImageFileBytes = 32L << 20;

// Decodes a PNG or JPEG file (told apart by their signatures; nothing else is
// accepted). The size is read from the header first and an image above the
// pixel budget is refused before decoding. False, with an empty image and a
// log line naming the file, when it cannot be read or decoded.
bool DecodeImageFile(const char* path, DecodedImage* image);
// The same from bytes in memory.
bool DecodeImageMemory(const unsigned char* data, int size, DecodedImage* image);
void FreeDecodedImage(DecodedImage* image);

// Starts decoding these bundle images on other threads, in their order, so
// that DecodeImageFile finds their pixels (or their failure, logged only
// then) ready. Drops whatever an earlier call left untaken.
void PredecodeBundleImages(const char* const* names, int count);
