/*
 * Turns a locale name from the environment into language, country and preferred-language strings,
 * and maps the country to a flag index through a linear table of codes. LocaleFromEnvironment
 * takes language and country from the first non-empty of LC_ALL, LC_MESSAGES and LANG, and lets
 * the first LANGUAGE entry replace only the preferred language. ApplyLocaleDefaults picks the flag
 * and, while g_Profile is empty, raises its yard and right-driver flags in memory; it saves
 * nothing itself.
 */
#include "storage/LocaleDefaults.h"

#include <cstdlib>
#include <cstring>

#include "engine/world/PlayerProfile.h"

namespace {

// One table row: several codes may share a flag frame, as "GB", "UK" and "DX" do.
struct CountryFlag {
    const char* code;
    int flag;
};

// Country codes as the device reports them, with the flag frame of each.
// Some rows are not ISO codes but what older devices report ("UK", "EN").
constexpr CountryFlag kCountryFlags[] = {
    {"AL", 2},    {"DZ", 3},   {"AS", 4},     {"AD", 5},   {"AO", 6},   {"AI", 7},
    {"AQ", 8},    {"AG", 9},   {"AR", 11},    {"AM", 12},  {"AW", 13},  {"AU", 15},
    {"AT", 16},   {"AZ", 17},  {"BS", 18},    {"BH", 19},  {"BD", 20},  {"BB", 21},
    {"BY", 22},   {"BE", 23},  {"BZ", 24},    {"BJ", 25},  {"BM", 26},  {"BT", 27},
    {"BO", 28},   {"BA", 29},  {"BW", 30},    {"BR", 31},  {"BN", 32},  {"BG", 33},
    {"BF", 34},   {"BI", 35},  {"KH", 36},    {"CM", 37},  {"CA", 38},  {"CV", 39},
    {"KY", 41},   {"CF", 42},  {"TD", 43},    {"CL", 44},  {"CN", 45},  {"ZH", 45},
    {"KM", 49},   {"CK", 52},  {"CR", 53},    {"HR", 55},  {"CU", 56},  {"CY", 57},
    {"CZ", 58},   {"CS", 58},  {"DK", 59},    {"DJ", 60},  {"DM", 61},  {"DO", 62},
    {"EC", 64},   {"EG", 65},  {"EGYPT", 65}, {"SV", 66},  {"GQ", 68},  {"ER", 69},
    {"EE", 70},   {"ET", 71},  {"FO", 73},    {"FJ", 74},  {"FI", 75},  {"FR", 76},
    {"RE", 76},   {"GA", 77},  {"GM", 78},    {"GE", 79},  {"DE", 80},  {"GH", 81},
    {"GI", 82},   {"GR", 83},  {"GD", 84},    {"GU", 85},  {"GT", 86},  {"GN", 87},
    {"GW", 88},   {"GY", 89},  {"HT", 90},    {"HN", 91},  {"HK", 92},  {"HU", 93},
    {"IS", 94},   {"IN", 95},  {"HI", 95},    {"ID", 96},  {"IR", 97},  {"FA", 97},
    {"IRAN", 97}, {"IQ", 98},  {"IRAQ", 98},  {"IE", 99},  {"IL", 101}, {"IT", 102},
    {"JM", 103},  {"JP", 104}, {"JA", 104},   {"JE", 105}, {"JO", 106}, {"JORDAN", 106},
    {"KZ", 107},  {"KE", 108}, {"KI", 109},   {"KW", 110}, {"KG", 111}, {"LO", 112},
    {"LV", 113},  {"LB", 114}, {"LS", 115},   {"LR", 116}, {"LY", 117}, {"LI", 118},
    {"LT", 119},  {"LU", 120}, {"MO", 121},   {"MK", 122}, {"MG", 123}, {"MW", 124},
    {"MY", 125},  {"MV", 126}, {"ML", 127},   {"MT", 128}, {"MH", 129}, {"MR", 130},
    {"MU", 131},  {"MX", 132}, {"FM", 133},   {"MD", 134}, {"MC", 135}, {"MN", 136},
    {"ME", 137},  {"MS", 138}, {"MA", 139},   {"MZ", 140}, {"MM", 141}, {"NA", 142},
    {"NR", 144},  {"NP", 145}, {"NL", 147},   {"NZ", 148}, {"NI", 149}, {"NE", 150},
    {"NG", 151},  {"NO", 155}, {"OM", 157},   {"PK", 159}, {"PW", 160}, {"PS", 161},
    {"PA", 162},  {"PG", 163}, {"PY", 164},   {"PE", 165}, {"PH", 166}, {"PL", 167},
    {"PT", 168},  {"PR", 169}, {"QA", 170},   {"RO", 172}, {"RU", 173}, {"RW", 174},
    {"LC", 175},  {"WS", 176}, {"SM", 177},   {"ST", 178}, {"SA", 179}, {"SN", 181},
    {"RS", 182},  {"SC", 183}, {"SL", 184},   {"SG", 185}, {"SK", 186}, {"SI", 187},
    {"SB", 188},  {"SO", 190}, {"ZA", 191},   {"ES", 193}, {"LK", 194}, {"KN", 195},
    {"VC", 196},  {"SD", 197}, {"SR", 198},   {"SZ", 199}, {"SE", 200}, {"CH", 201},
    {"SY", 202},  {"TW", 204}, {"TJ", 205},   {"TZ", 206}, {"TH", 207}, {"TL", 208},
    {"TG", 209},  {"TO", 210}, {"TT", 211},   {"TN", 212}, {"TR", 213}, {"TM", 214},
    {"TC", 215},  {"TV", 216}, {"UG", 217},   {"UA", 218}, {"AE", 219}, {"GB", 220},
    {"UK", 220},  {"DX", 220}, {"US", 222},   {"EN", 222}, {"XX", 222}, {"UY", 223},
    {"UZ", 224},  {"VU", 225}, {"VA", 226},   {"VE", 227}, {"VN", 228}, {"VG", 229},
    {"VI", 230},  {"EH", 232}, {"YE", 233},   {"ZM", 234}, {"ZW", 235}, {"AF", 236},
};
// Adding or removing a row needs kCountryFlagTableSize changed with it, or the build stops here.
static_assert(sizeof kCountryFlags / sizeof kCountryFlags[0] == kCountryFlagTableSize);

// An empty variable counts as unset, so an empty LC_ALL defers to LC_MESSAGES and then LANG; all
// unset gives an empty string, which LocaleFromName treats as no locale.
std::string FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return {};
}

}  // namespace

LocaleInfo LocaleFromName(const std::string& name) {
    LocaleInfo info;
    // Drop the encoding and modifier: "en_GB.UTF-8@euro".
    const std::string base = name.substr(0, name.find_first_of(".@"));
    // These give all three fields empty, so the country then looks up nothing and the default flag
    // is used.
    if (base.empty() || base == "C" || base == "POSIX") {
        return info;
    }
    // Only the first separator splits: "pt-BR" gives "pt", "BR" and "pt-BR", "de" gives "de", an
    // empty country and "de", and "zh_Hant_TW" gives the country "Hant_TW".
    const size_t split = base.find_first_of("_-");
    info.languageCode = base.substr(0, split);
    if (split != std::string::npos) {
        info.countryCode = base.substr(split + 1);
    }
    info.preferredLanguage = info.languageCode;
    if (!info.countryCode.empty()) {
        info.preferredLanguage += "-" + info.countryCode;
    }
    return info;
}

LocaleInfo LocaleFromEnvironment() {
    LocaleInfo info = LocaleFromName(FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"}));
    const std::string languages = FirstSet({"LANGUAGE"});
    if (!languages.empty()) {
        // LANGUAGE="fr_CA:en" makes the preferred language "fr-CA" while language and country
        // still come from LANG; an entry of "C" gives an empty preference and leaves the one from
        // LANG.
        const LocaleInfo first = LocaleFromName(languages.substr(0, languages.find(':')));
        if (!first.preferredLanguage.empty()) {
            info.preferredLanguage = first.preferredLanguage;
        }
    }
    return info;
}

int CountryFlagForCode(const std::string& code) {
    // Linear scan, first match wins; the comparison is case-sensitive, so a lower-case "gb"
    // returns -1.
    for (const CountryFlag& row : kCountryFlags) {
        if (code == row.code) {
            return row.flag;
        }
    }
    return -1;
}

int ApplyLocaleDefaults(const LocaleInfo& locale) {
    const std::string& language = locale.languageCode;
    const std::string& country = locale.countryCode;
    // Checked before the table and returned at once, so a Korean locale never raises the yard or
    // right-driver flags.
    if (language == "ko" || country == "KR" || locale.preferredLanguage == "ko-KR") {
        return kKoreanCountryFlag;
    }
    const int found = CountryFlagForCode(country);
    // An empty or unknown country, or one in the wrong case, falls back to kDefaultCountryFlag.
    const int flag = found >= 0 ? found : kDefaultCountryFlag;
    // Only an empty profile gets these, so a loaded player's own choices stay; the flags are only
    // ever raised here, never cleared.
    if (g_Profile.IsEmpty()) {
        if (country == "US" || country == "GB") {
            g_Profile.bShowYard = true;
        }
        // "en_US" raises only bShowYard, "ja_JP" only bRightDriver, and "en_GB" both.
        if (country == "GB" || country == "JP" || country == "HK" || language == "ja") {
            g_Profile.bRightDriver = true;
        }
    }
    return flag;
}
