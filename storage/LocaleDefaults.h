#pragma once
#include <string>

// The device locale as the start-up locale step reads it.
struct LocaleInfo {
    std::string languageCode;       // "en"
    std::string countryCode;        // "GB"
    std::string preferredLanguage;  // first preferred language, "ko-KR"
};

constexpr int kDefaultCountryFlag = 156;
constexpr int kKoreanCountryFlag = 192;
constexpr int kCountryFlagTableSize = 222;

// "en_GB.UTF-8" or "en-GB" into its language and country; the preferred
// language is the same locale written "en-GB".
LocaleInfo LocaleFromName(const std::string& name);
// From LC_ALL, LC_MESSAGES or LANG, and the first entry of LANGUAGE for the
// preferred language. "C" and "POSIX" have neither language nor country.
LocaleInfo LocaleFromEnvironment();

// Flag index of a country code, compared exactly (case included); -1 when the
// table has no such code.
int CountryFlagForCode(const std::string& code);

// The locale step of start-up: gives the player's flag and, while the profile
// is still empty, raises the units and driver-side defaults of the country.
int ApplyLocaleDefaults(const LocaleInfo& locale);
