#pragma once

// Image decoding, served by the platform. Pixels are RGBA8 with the colour
// premultiplied by alpha, row 0 is the top row of the image.
struct DecodedImage {
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;  // width * height * 4 bytes; free with FreeDecodedImage
};

// Decodes a PNG or JPEG file. False, with an empty image and a log line,
// when the file cannot be read or is not an image we can decode.
bool DecodeImageFile(const char* path, DecodedImage* image);
// The same from bytes in memory.
bool DecodeImageMemory(const unsigned char* data, int size, DecodedImage* image);
void FreeDecodedImage(DecodedImage* image);
