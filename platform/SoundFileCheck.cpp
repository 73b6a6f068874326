/*
 * Checks a sound file before the mixer sees it. CheckSoundFile reads the file's first bytes and
 * its size. CheckSoundHeader recognises RIFF/WAVE, or an ID3 tag or frame sync, and passes the
 * bytes to the WAV chunk walk or the MP3 frame and tag check. When an MP3 carries the encoder's
 * tag, it also fills a SoundStreamCheck with a byte range and its CRC, which CheckSoundFile then
 * verifies with LameCrc16. Failures carry a fixed reason set through Fail, and only CheckSoundFile
 * logs.
 */
#include "platform/SoundFileCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/system/Log.h"

namespace {

// Little-endian, as WAV fields are stored. U32 is built from two of these, so the bytes 01 02 03
// 04 give 0x04030201.
uint32_t U16(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t U32(const unsigned char* p) {
    return U16(p) | U16(p + 2) << 16;
}

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Eight tables: entry[k][b] is the checksum of byte b followed by k zero
// bytes, so that eight bytes are taken at once (a megabyte of music is
// checked at every start).
struct CrcTables {
    uint16_t entry[8][256];
    constexpr CrcTables() : entry() {
        for (unsigned b = 0; b < 256; ++b) {
            unsigned crc = b;
            for (int bit = 0; bit < 8; ++bit) {
                // Works one bit at a time with the reflected polynomial to give the checksum of
                // one byte from a zero start.
                crc = crc & 1 ? (crc >> 1) ^ 0xa001 : crc >> 1;
            }
            entry[0][b] = uint16_t(crc);
        }
        for (int k = 1; k < 8; ++k) {
            for (unsigned b = 0; b < 256; ++b) {
                const uint16_t prev = entry[k - 1][b];
                // Extending by one zero byte shifts the previous checksum down eight bits and
                // folds its low byte back through the one-byte table, so entry[k] is built from
                // entry[k-1].
                entry[k][b] = uint16_t(prev >> 8 ^ entry[0][prev & 0xff]);
            }
        }
    }
};
constexpr CrcTables kCrc;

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
    // One block holds one sample per channel. For example, stereo at 16 bits needs 2 * 16 / 8 = 4
    // bytes.
    if (blockAlign != channels * bits / 8) {
        return Fail(reason, "WAV block size does not match its samples");
    }
    return true;
}

bool CheckWav(const unsigned char* head, size_t headSize, uint64_t fileSize, const char** reason) {
    bool haveFormat = false;
    // The walk starts after the 12-byte RIFF header, which holds the id, the size and WAVE.
    uint64_t at = 12;
    for (;;) {
        // Only chunk headers within the bytes read are walked, so a data chunk that starts past
        // them is refused.
        if (at + 8 > headSize) {
            return Fail(reason, haveFormat ? "WAV has no data chunk" : "WAV has no format chunk");
        }
        const unsigned char* chunk = head + at;
        const uint32_t size = U32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            // The whole format chunk must lie in the bytes read, and a second format chunk is
            // refused rather than replacing the first.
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
            // The data itself may run past the bytes read; only its stated length is checked,
            // against the whole file.
            if (at + 8 + size > fileSize) {
                return Fail(reason, "WAV data longer than the file");
            }
            return true;
        }
        // For example, a chunk of size 5 at offset 12 moves the walk to 12 + 8 + 5 + 1 = 26.
        // Widening size before the addition keeps a size near 2^32 from wrapping.
        at += 8 + uint64_t(size) + (size & 1);  // chunks are padded to even sizes
    }
}

// One MPEG audio frame header, as the first frame of the stream; its length
// in bytes goes to `frameBytesOut`.
bool CheckMpegFrame(const unsigned char* head, size_t headSize, uint64_t offset, uint64_t fileSize,
                    const char** reason, long* frameBytesOut) {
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
    // Reserved codes are refused, and so are bit-rate index 0 (free format) and index 15, so the
    // tables' first column is never used.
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
    // The rate is nonzero here, because version 1, the all-zero row, was refused above.
    const long rate = kRates[version][rateIndex];
    const long padding = (h[2] >> 1) & 1;
    long frameBytes;
    if (layerNumber == 1) {
        frameBytes = (12 * bitrate / rate + padding) * 4;
    } else {
        // For example, MPEG-1 layer III at 128 kbit/s and 44100 Hz with no padding: 144 * 128000 /
        // 44100 = 417 bytes, by integer division.
        frameBytes = (layerNumber == 3 && !mpeg1 ? 72 : 144) * bitrate / rate + padding;
    }
    if (offset + uint64_t(frameBytes) > fileSize) {
        return Fail(reason, "MP3 first frame longer than the file");
    }
    *frameBytesOut = frameBytes;
    return true;
}

// LAME (3.90 on) writes its tag into the first frame, after the Xing or Info
// header: its own checksum, the length of the stream from that frame on, and
// the checksum of the stream after that frame. A file without it is taken on
// its first frame alone.
bool CheckLameTag(const unsigned char* head, size_t headSize, uint64_t offset, long frameBytes,
                  uint64_t fileSize, const char** reason, SoundStreamCheck* stream) {
    const unsigned char* h = head + offset;
    const bool mpeg1 = ((h[1] >> 3) & 3) == 3;
    const bool mono = (h[3] >> 6) == 3;
    // The Xing or Info header follows the 4-byte frame header and the side information, whose size
    // depends on the version and on mono (mode 3). For MPEG-1 stereo it starts at offset + 36.
    const uint64_t xing = offset + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    const uint64_t frameEnd = std::min<uint64_t>(offset + uint64_t(frameBytes), headSize);
    if (xing + 8 > frameEnd ||
        (memcmp(head + xing, "Xing", 4) != 0 && memcmp(head + xing, "Info", 4) != 0)) {
        // Without a Xing or Info header the file is accepted on its first frame, and stream stays
        // empty.
        return true;
    }
    const uint32_t flags = BigEndian32(head + xing + 4);
    // Each set flag bit adds that optional field's size. Flags 0x0f put the tag 8 + 4 + 4 + 100 +
    // 4 = 120 bytes past the Xing start.
    const uint64_t lame = xing + 8 + (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) +
                          (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (lame + 36 > frameEnd) {
        return true;
    }
    // "LAME3.90" and later; the minor version runs on past 99 ("LAME3.100").
    const unsigned char* v = head + lame;
    if (memcmp(v, "LAME3.", 6) != 0 || !isdigit(v[6]) || !isdigit(v[7]) ||
        (v[6] < '9' && !isdigit(v[8]))) {
        return true;
    }
    const uint16_t tagCrc = uint16_t(v[34] << 8 | v[35]);
    // The tag's checksum covers the frame from its first header byte up to the checksum field,
    // which it leaves out.
    if (LameCrc16(0, h, size_t(lame + 34 - offset)) != tagCrc) {
        return Fail(reason, "MP3 tag damaged");
    }
    const uint64_t length = BigEndian32(v + 28);
    // The stored length counts from this frame's start, so it must cover at least the frame and
    // must end within the file.
    if (length < uint64_t(frameBytes) || offset + length > fileSize) {
        return Fail(reason, "MP3 shorter than its tag says");
    }
    if (stream != nullptr) {
        // The stream check covers only the bytes after the tagged frame, up to the stated length.
        // When from equals to, nothing is left to check.
        stream->from = offset + uint64_t(frameBytes);
        stream->to = offset + length;
        stream->crc = uint16_t(v[32] << 8 | v[33]);
    }
    return true;
}

bool CheckMp3(const unsigned char* head, size_t headSize, uint64_t fileSize, const char** reason,
              SoundStreamCheck* stream) {
    uint64_t offset = 0;
    if (headSize >= 10 && memcmp(head, "ID3", 3) == 0) {
        // The tag's size is stored in 7-bit bytes; a footer adds 10 more.
        if ((head[6] | head[7] | head[8] | head[9]) & 0x80) {
            return Fail(reason, "MP3 tag size malformed");
        }
        const uint64_t tagSize = uint64_t(head[6]) << 21 | uint64_t(head[7]) << 14 |
                                 uint64_t(head[8]) << 7 | uint64_t(head[9]);
        // For example, size bytes 00 00 02 01 give (2 << 7) | 1 = 257. The first frame is then
        // sought at 10 + 257 = 267, or at 277 when the footer flag is set.
        offset = 10 + tagSize + ((head[5] & 0x10) ? 10 : 0);
        if (offset > fileSize) {
            return Fail(reason, "MP3 tag longer than the file");
        }
        if (offset + 4 > headSize) {
            return Fail(reason, "MP3 tag too long to look past");
        }
    }
    long frameBytes = 0;
    return CheckMpegFrame(head, headSize, offset, fileSize, reason, &frameBytes) &&
           CheckLameTag(head, headSize, offset, frameBytes, fileSize, reason, stream);
}

}  // namespace

bool CheckSoundHeader(const unsigned char* head, size_t headSize, uint64_t fileSize,
                      const char** reason, SoundStreamCheck* stream) {
    if (stream != nullptr) {
        *stream = SoundStreamCheck();
    }
    // The head cannot hold bytes beyond the file's end, so later bounds use the smaller of the two
    // sizes.
    if (headSize > fileSize) {
        headSize = static_cast<size_t>(fileSize);
    }
    if (headSize >= 12 && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0) {
        return CheckWav(head, headSize, fileSize, reason);
    }
    // A leading 0xff byte is enough to try MP3; CheckMpegFrame then requires the full sync
    // pattern.
    if ((headSize >= 3 && memcmp(head, "ID3", 3) == 0) || (headSize >= 2 && head[0] == 0xff)) {
        return CheckMp3(head, headSize, fileSize, reason, stream);
    }
    return Fail(reason, "neither WAV nor MP3");
}

uint16_t LameCrc16(uint16_t crc, const unsigned char* data, size_t size) {
    const auto& t = kCrc.entry;
    size_t i = 0;
    // Takes eight bytes per step. The two bytes that meet the running checksum go through the
    // tables for seven and six following bytes, and each other byte through its own table. XOR
    // combines the results, because the checksum is linear.
    for (; i + 8 <= size; i += 8) {
        const unsigned char* d = data + i;
        crc = uint16_t(t[7][(crc ^ d[0]) & 0xff] ^ t[6][(crc >> 8 ^ d[1]) & 0xff] ^ t[5][d[2]] ^
                       t[4][d[3]] ^ t[3][d[4]] ^ t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]]);
    }
    // The 0 to 7 leftover bytes take the one-byte path, so any split into blocks gives the same
    // result.
    for (; i < size; ++i) {
        crc = uint16_t(crc >> 8 ^ t[0][(crc ^ data[i]) & 0xff]);
    }
    return crc;
}

bool CheckSoundFile(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        sys::Log("sound: cannot read %s", path);
        return false;
    }
    unsigned char head[kSoundHeadBytes];
    const size_t got = fread(head, 1, sizeof head, f);
    // If the end cannot be found, size stays -1 and the file is refused with the default reason.
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) {
        size = ftell(f);
    }
    const char* reason = "cannot be read";
    SoundStreamCheck stream;
    bool ok =
        size >= 0 && CheckSoundHeader(head, got, static_cast<uint64_t>(size), &reason, &stream);
    if (ok && stream.to > stream.from) {
        // Read once here; the decoder then finds the bytes in the page cache.
        uint16_t crc = 0;
        uint64_t left = stream.to - stream.from;
        ok = fseek(f, long(stream.from), SEEK_SET) == 0;
        unsigned char block[1 << 15];
        while (ok && left > 0) {
            const size_t n = fread(block, 1, size_t(std::min<uint64_t>(left, sizeof block)), f);
            // End of file or a read error before `to` gives n == 0, which ends the loop as a
            // failure.
            ok = n > 0;
            crc = LameCrc16(crc, block, n);
            left -= n;
        }
        if (!ok || crc != stream.crc) {
            ok = false;
            reason = "MP3 stream damaged (its checksum does not match)";
        }
    }
    fclose(f);
    if (!ok) {
        sys::Log("sound: refused %s: %s", path, reason);
        return false;
    }
    return true;
}
