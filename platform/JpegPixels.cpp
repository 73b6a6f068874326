#include "platform/JpegPixels.h"

namespace {

// Fixed point with 12 fraction bits; 64-bit sums, so damaged coefficients
// cannot overflow.
constexpr int64_t Fixed(float x) {
    return static_cast<int64_t>(x * 4096 + 0.5);
}

uint8_t Clamp(int64_t x) {
    return static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x);
}

// One 8-point pass of the integer inverse DCT (the ISLOW algorithm with
// 12-bit constants). Even part in x0..x3, odd part in t0..t3.
struct Pass {
    int64_t x0, x1, x2, x3, t0, t1, t2, t3;
    Pass(int64_t s0, int64_t s1, int64_t s2, int64_t s3, int64_t s4, int64_t s5, int64_t s6,
         int64_t s7) {
        int64_t p1 = (s2 + s6) * Fixed(0.5411961f);
        t2 = p1 + s6 * Fixed(-1.847759065f);
        t3 = p1 + s2 * Fixed(0.765366865f);
        t0 = (s0 + s4) * 4096;
        t1 = (s0 - s4) * 4096;
        x0 = t0 + t3;
        x3 = t0 - t3;
        x1 = t1 + t2;
        x2 = t1 - t2;
        t0 = s7;
        t1 = s5;
        t2 = s3;
        t3 = s1;
        int64_t p3 = t0 + t2;
        int64_t p4 = t1 + t3;
        p1 = t0 + t3;
        int64_t p2 = t1 + t2;
        const int64_t p5 = (p3 + p4) * Fixed(1.175875602f);
        t0 = t0 * Fixed(0.298631336f);
        t1 = t1 * Fixed(2.053119869f);
        t2 = t2 * Fixed(3.072711026f);
        t3 = t3 * Fixed(1.501321110f);
        p1 = p5 + p1 * Fixed(-0.899976223f);
        p2 = p5 + p2 * Fixed(-2.562915447f);
        p3 = p3 * Fixed(-1.961570560f);
        p4 = p4 * Fixed(-0.390180644f);
        t3 += p1 + p4;
        t2 += p2 + p3;
        t1 += p2 + p4;
        t0 += p1 + p3;
    }
};

}  // namespace

void JpegInverseDct(const int16_t coefficients[64], uint8_t* out, int stride) {
    int64_t v[64];
    // Columns, keeping 2 bits more than the samples.
    for (int i = 0; i < 8; ++i) {
        const int16_t* d = coefficients + i;
        if (d[8] == 0 && d[16] == 0 && d[24] == 0 && d[32] == 0 && d[40] == 0 && d[48] == 0 &&
            d[56] == 0) {
            for (int k = 0; k < 8; ++k) {
                v[i + 8 * k] = d[0] * 4;
            }
            continue;
        }
        Pass p(d[0], d[8], d[16], d[24], d[32], d[40], d[48], d[56]);
        p.x0 += 512;
        p.x1 += 512;
        p.x2 += 512;
        p.x3 += 512;
        v[i + 0] = (p.x0 + p.t3) >> 10;
        v[i + 56] = (p.x0 - p.t3) >> 10;
        v[i + 8] = (p.x1 + p.t2) >> 10;
        v[i + 48] = (p.x1 - p.t2) >> 10;
        v[i + 16] = (p.x2 + p.t1) >> 10;
        v[i + 40] = (p.x2 - p.t1) >> 10;
        v[i + 24] = (p.x3 + p.t0) >> 10;
        v[i + 32] = (p.x3 - p.t0) >> 10;
    }
    // Rows: 12 + 2 + 3 bits to drop, rounded, and the level shift of 128.
    for (int i = 0; i < 8; ++i) {
        const int64_t* r = v + 8 * i;
        uint8_t* o = out + static_cast<long>(stride) * i;
        Pass p(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
        const int64_t bias = 65536 + (int64_t(128) << 17);
        p.x0 += bias;
        p.x1 += bias;
        p.x2 += bias;
        p.x3 += bias;
        o[0] = Clamp((p.x0 + p.t3) >> 17);
        o[7] = Clamp((p.x0 - p.t3) >> 17);
        o[1] = Clamp((p.x1 + p.t2) >> 17);
        o[6] = Clamp((p.x1 - p.t2) >> 17);
        o[2] = Clamp((p.x2 + p.t1) >> 17);
        o[5] = Clamp((p.x2 - p.t1) >> 17);
        o[3] = Clamp((p.x3 + p.t0) >> 17);
        o[4] = Clamp((p.x3 - p.t0) >> 17);
    }
}

void JpegYCbCrToRgba(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count,
                     uint8_t* rgba) {
    // Coefficients with 12 fraction bits: 1.40200, -0.71414, -0.34414, 1.77200.
    constexpr int32_t kCrR = 5743;
    constexpr int32_t kCrG = -2925;
    constexpr int32_t kCbG = -1410;
    constexpr int32_t kCbB = 7258;
    // Whole groups of eight are worked in 16-bit lanes: Y as 16 y + 8, chroma
    // times 256, products keeping their high 16 bits, then 4 bits dropped.
    const int grouped = count & ~7;
    int i = 0;
    for (; i < grouped; ++i, rgba += 4) {
        const int32_t ys = y[i] * 16 + 8;
        const int32_t crw = (cr[i] - 128) * 256;
        const int32_t cbw = (cb[i] - 128) * 256;
        rgba[0] = Clamp((ys + ((kCrR * crw) >> 16)) >> 4);
        rgba[1] = Clamp((ys + ((kCbG * cbw) >> 16) + ((kCrG * crw) >> 16)) >> 4);
        rgba[2] = Clamp((ys + ((kCbB * cbw) >> 16)) >> 4);
        rgba[3] = 255;
    }
    // The rest one by one, with 20 fraction bits.
    for (; i < count; ++i, rgba += 4) {
        const int32_t yFixed = (y[i] << 20) + (1 << 19);
        const int32_t crv = cr[i] - 128;
        const int32_t cbv = cb[i] - 128;
        const int32_t cbG =
            static_cast<int32_t>(static_cast<uint32_t>(cbv * (kCbG << 8)) & 0xffff0000u);
        rgba[0] = Clamp((yFixed + crv * (kCrR << 8)) >> 20);
        rgba[1] = Clamp((yFixed + crv * (kCrG << 8) + cbG) >> 20);
        rgba[2] = Clamp((yFixed + cbv * (kCbB << 8)) >> 20);
        rgba[3] = 255;
    }
}
