#pragma once
#include <cstddef>
#include <cstdint>

// The mixer trusts a sound file's header (a WAV with no channels divides by
// zero inside it), so every bundle sound is checked here first. Accepted are
// PCM or float WAV and MPEG audio (MP3), recognised by content, not by name.

// Bytes of a file's start that the check looks at.
constexpr size_t kSoundHeadBytes = 8192;

// Checks the first headSize bytes of a file of fileSize bytes. False with the
// reason when the header is not one the mixer can safely play.
bool CheckSoundHeader(const unsigned char* head, size_t headSize, uint64_t fileSize,
                      const char** reason);

// The same for a file; a refused file is logged with its path.
bool CheckSoundFile(const char* path);
