#pragma once
#include <cstdint>

// The last steps of JPEG decoding done as the game has always done them, so
// that textures stay the same to the bit: libjpeg-turbo's own inverse DCT and
// colour conversion round differently by one or two levels here and there.
// Only for components that all share one sampling: no upsampling is involved.

// Inverse DCT of one block of dequantised coefficients (natural order) into
// 8 x 8 samples, `stride` bytes apart.
void JpegInverseDct(const int16_t coefficients[64], uint8_t* out, int stride);

// One row of `count` pixels from full-resolution Y, Cb and Cr samples into
// opaque RGBA8.
void JpegYCbCrToRgba(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count,
                     uint8_t* rgba);
