#pragma once
#include <cstddef>
#include <cstdint>

// The mixer trusts a sound file's header (a WAV with no channels divides by
// zero inside it), so every bundle sound is checked here first. Accepted are
// PCM or float WAV and MPEG audio (MP3), recognised by content, not by name.

// Bytes of a file's start that the check looks at.
constexpr size_t kSoundHeadBytes = 8192;

// What the rest of a file must hold once its header passed: an MP3 that LAME
// made carries the length of its stream and a checksum of the stream after
// the tag's frame, so that damage anywhere in it is found before the decoder
// meets it (and writes its own warnings, which name no file).
struct SoundStreamCheck {
    uint64_t from = 0;  // the bytes [from, to) must give `crc`; none when equal
    uint64_t to = 0;
    uint16_t crc = 0;
};

// Checks the first headSize bytes of a file of fileSize bytes. False with the
// reason when the header is not one the mixer can safely play; otherwise
// `stream`, when given, says what the rest must hold.
bool CheckSoundHeader(const unsigned char* head, size_t headSize, uint64_t fileSize,
                      const char** reason, SoundStreamCheck* stream = nullptr);

// The checksum of LAME's tag (CRC-16 with the polynomial 0x8005, bits
// reflected), continued from `crc` over `size` more bytes.
uint16_t LameCrc16(uint16_t crc, const unsigned char* data, size_t size);

// The header check and the stream check for a file; a refused file is logged
// with its path.
bool CheckSoundFile(const char* path);
