#pragma once

#include <string>

#include "tools/assetgen/common/Image.h"

// The 237 country flags of the world atlas: which picture of the system's flag
// set (Debian iso-flags-png-320x240) each flag index shows, and which locale
// country codes select it.
namespace flags {

inline constexpr int kFlagCount = 237;
// Shown for a locale whose country has no flag of its own.
inline constexpr int kFallbackFlag = 156;
// Korean devices are recognised by language as well as by country.
inline constexpr int kKoreaFlag = 192;
inline constexpr const char* kDefaultFlagDir = "/usr/share/iso-flags-png-320x240";

struct FlagEntry {
    const char* file;      // picture name in the flag set, without ".png"
    const char* codes[3];  // country codes that select this flag (exact, case-sensitive)
};

// Row i describes flag index i.
extern const FlagEntry kFlags[kFlagCount];

// Flag index for a locale country code; kFallbackFlag when no row lists it.
int FlagIndexForCountry(const char* code);

// The flag picture of index i scaled to w x h with an area filter; empty when
// the picture cannot be read.
gen::Image LoadFlag(const std::string& flagDir, int index, int w, int h);

}  // namespace flags
