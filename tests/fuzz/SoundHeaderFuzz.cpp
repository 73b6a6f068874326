// libFuzzer target for the sound header check: any bytes, as the start of a
// file of any length, are judged without reading outside them, and the stream
// left to check lies inside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/SoundFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    // The first bytes say how long the whole file claims to be.
    uint32_t extra;
    memcpy(&extra, data, 4);
    const uint8_t* head = data + 4;
    const size_t headSize = size - 4 < kSoundHeadBytes ? size - 4 : kSoundHeadBytes;
    const char* reason = nullptr;
    for (uint64_t fileSize : {uint64_t(size - 4), uint64_t(size - 4) + extra}) {
        SoundStreamCheck stream;
        const bool ok = CheckSoundHeader(head, headSize, fileSize, &reason, &stream);
        if ((!ok && reason == nullptr) || stream.from > stream.to || stream.to > fileSize) {
            abort();
        }
    }
    return 0;
}
