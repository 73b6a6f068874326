#include "platform/SoundFileCheck.h"

#include <cstdio>
#include <cstring>

#include "engine/system/Log.h"

namespace {

uint32_t U16(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t U32(const unsigned char* p) {
    return U16(p) | U16(p + 2) << 16;
}

bool Fail(const char** reason, const char* text) {
    *reason = text;
    return false;
}

// The "fmt " chunk's fields, as the mixer's WAV reader will read them.
bool CheckWavFormat(const unsigned char* fmt, uint32_t size, const char** reason) {
    if (size < 16) {
        return Fail(reason, "WAV format chunk too short");
    }
    uint32_t tag = U16(fmt);
    const uint32_t channels = U16(fmt + 2);
    const uint32_t rate = U32(fmt + 4);
    const uint32_t blockAlign = U16(fmt + 12);
    const uint32_t bits = U16(fmt + 14);
    if (tag == 0xfffe) {  // extensible: the real tag opens the sub-format
        if (size < 40) {
            return Fail(reason, "WAV extensible format chunk too short");
        }
        tag = U16(fmt + 24);
    }
    if (tag != 1 && tag != 3) {
        return Fail(reason, "WAV is neither PCM nor float");
    }
    if (channels < 1 || channels > 8) {
        return Fail(reason, "WAV channel count out of range");
    }
    if (rate < 1000 || rate > 384000) {
        return Fail(reason, "WAV sample rate out of range");
    }
    const bool bitsOk = tag == 1 ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                 : (bits == 32 || bits == 64);
    if (!bitsOk) {
        return Fail(reason, "WAV sample size unsupported");
    }
    if (blockAlign != channels * bits / 8) {
        return Fail(reason, "WAV block size does not match its samples");
    }
    return true;
}

bool CheckWav(const unsigned char* head, size_t headSize, uint64_t fileSize, const char** reason) {
    bool haveFormat = false;
    uint64_t at = 12;
    for (;;) {
        if (at + 8 > headSize) {
            return Fail(reason, haveFormat ? "WAV has no data chunk" : "WAV has no format chunk");
        }
        const unsigned char* chunk = head + at;
        const uint32_t size = U32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFormat || at + 8 + size > headSize) {
                return Fail(reason, "WAV format chunk malformed");
            }
            if (!CheckWavFormat(chunk + 8, size, reason)) {
                return false;
            }
            haveFormat = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                return Fail(reason, "WAV data before its format");
            }
            if (size == 0) {
                return Fail(reason, "WAV data chunk empty");
            }
            if (at + 8 + size > fileSize) {
                return Fail(reason, "WAV data longer than the file");
            }
            return true;
        }
        at += 8 + uint64_t(size) + (size & 1);  // chunks are padded to even sizes
    }
}

// One MPEG audio frame header, as the first frame of the stream.
bool CheckMpegFrame(const unsigned char* head, size_t headSize, uint64_t offset, uint64_t fileSize,
                    const char** reason) {
    if (offset + 4 > headSize) {
        return Fail(reason, "MP3 has no frame header");
    }
    const unsigned char* h = head + offset;
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) {
        return Fail(reason, "MP3 frame sync missing");
    }
    const int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 0) {
        return Fail(reason, "MP3 version or layer reserved");
    }
    if (bitrateIndex == 0 || bitrateIndex == 15) {
        return Fail(reason, "MP3 bit rate unsupported");
    }
    if (rateIndex == 3) {
        return Fail(reason, "MP3 sample rate reserved");
    }
    // Bit rates (kbit/s) and sample rates by version and layer.
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const bool mpeg1 = version == 3;
    const int layerNumber = 4 - layer;  // 1, 2 or 3
    const long bitrate = kBitrates[mpeg1 ? 0 : 1][layerNumber - 1][bitrateIndex] * 1000L;
    const long rate = kRates[version][rateIndex];
    const long padding = (h[2] >> 1) & 1;
    long frameBytes;
    if (layerNumber == 1) {
        frameBytes = (12 * bitrate / rate + padding) * 4;
    } else {
        frameBytes = (layerNumber == 3 && !mpeg1 ? 72 : 144) * bitrate / rate + padding;
    }
    if (offset + uint64_t(frameBytes) > fileSize) {
        return Fail(reason, "MP3 first frame longer than the file");
    }
    return true;
}

bool CheckMp3(const unsigned char* head, size_t headSize, uint64_t fileSize, const char** reason) {
    uint64_t offset = 0;
    if (headSize >= 10 && memcmp(head, "ID3", 3) == 0) {
        // The tag's size is stored in 7-bit bytes; a footer adds 10 more.
        if ((head[6] | head[7] | head[8] | head[9]) & 0x80) {
            return Fail(reason, "MP3 tag size malformed");
        }
        const uint64_t tagSize = uint64_t(head[6]) << 21 | uint64_t(head[7]) << 14 |
                                 uint64_t(head[8]) << 7 | uint64_t(head[9]);
        offset = 10 + tagSize + ((head[5] & 0x10) ? 10 : 0);
        if (offset > fileSize) {
            return Fail(reason, "MP3 tag longer than the file");
        }
        if (offset + 4 > headSize) {
            return Fail(reason, "MP3 tag too long to look past");
        }
    }
    return CheckMpegFrame(head, headSize, offset, fileSize, reason);
}

}  // namespace

bool CheckSoundHeader(const unsigned char* head, size_t headSize, uint64_t fileSize,
                      const char** reason) {
    if (headSize > fileSize) {
        headSize = static_cast<size_t>(fileSize);
    }
    if (headSize >= 12 && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0) {
        return CheckWav(head, headSize, fileSize, reason);
    }
    if ((headSize >= 3 && memcmp(head, "ID3", 3) == 0) || (headSize >= 2 && head[0] == 0xff)) {
        return CheckMp3(head, headSize, fileSize, reason);
    }
    return Fail(reason, "neither WAV nor MP3");
}

bool CheckSoundFile(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        sys::Log("sound: cannot read %s", path);
        return false;
    }
    unsigned char head[kSoundHeadBytes];
    const size_t got = fread(head, 1, sizeof head, f);
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) {
        size = ftell(f);
    }
    fclose(f);
    const char* reason = "cannot be read";
    if (size < 0 || !CheckSoundHeader(head, got, static_cast<uint64_t>(size), &reason)) {
        sys::Log("sound: refused %s: %s", path, reason);
        return false;
    }
    return true;
}
