/*
 * Maps the 237 flag indices to picture names in a system flag set and to the locale country codes
 * that select them, finds the index for a code, and loads the picture for an index.
 * FlagIndexForCountry scans kFlags row by row and returns the first row that lists the code.
 * LoadFlag reads that row's file from a folder, trims it to its opaque area and scales it to the
 * requested size. The row order defines the indices, so moving a row changes which picture an
 * index shows; kFallbackFlag (156) and kKoreaFlag (192) in the header name rows by position.
 */
#include "tools/assetgen/flags/FlagTable.h"

#include <algorithm>
#include <cstring>

namespace flags {

// Indices without a country code of their own carry regional or neighbouring
// flags of the set; 156 is the neutral flag shown for unknown countries (as
// for a locale that names none, such as "C"): the flag of Earth, since the
// set's own generic flag is a blank grey card that reads as a missing picture.
const FlagEntry kFlags[kFlagCount] = {
    {"ax", {}},                    // 0
    {"_united_nations", {}},       // 1
    {"al", {"AL"}},                // 2
    {"dz", {"DZ"}},                // 3
    {"as", {"AS"}},                // 4
    {"ad", {"AD"}},                // 5
    {"ao", {"AO"}},                // 6
    {"ai", {"AI"}},                // 7
    {"aq", {"AQ"}},                // 8
    {"ag", {"AG"}},                // 9
    {"_basque", {}},               // 10
    {"ar", {"AR"}},                // 11
    {"am", {"AM"}},                // 12
    {"aw", {"AW"}},                // 13
    {"sh", {}},                    // 14
    {"au", {"AU"}},                // 15
    {"at", {"AT"}},                // 16
    {"az", {"AZ"}},                // 17
    {"bs", {"BS"}},                // 18
    {"bh", {"BH"}},                // 19
    {"bd", {"BD"}},                // 20
    {"bb", {"BB"}},                // 21
    {"by", {"BY"}},                // 22
    {"be", {"BE"}},                // 23
    {"bz", {"BZ"}},                // 24
    {"bj", {"BJ"}},                // 25
    {"bm", {"BM"}},                // 26
    {"bt", {"BT"}},                // 27
    {"bo", {"BO"}},                // 28
    {"ba", {"BA"}},                // 29
    {"bw", {"BW"}},                // 30
    {"br", {"BR"}},                // 31
    {"bn", {"BN"}},                // 32
    {"bg", {"BG"}},                // 33
    {"bf", {"BF"}},                // 34
    {"bi", {"BI"}},                // 35
    {"kh", {"KH"}},                // 36
    {"cm", {"CM"}},                // 37
    {"ca", {"CA"}},                // 38
    {"cv", {"CV"}},                // 39
    {"_catalonia", {}},            // 40
    {"ky", {"KY"}},                // 41
    {"cf", {"CF"}},                // 42
    {"td", {"TD"}},                // 43
    {"cl", {"CL"}},                // 44
    {"cn", {"CN", "ZH"}},          // 45
    {"cx", {}},                    // 46
    {"cc", {}},                    // 47
    {"co", {}},                    // 48
    {"km", {"KM"}},                // 49
    {"cg", {}},                    // 50
    {"cd", {}},                    // 51
    {"ck", {"CK"}},                // 52
    {"cr", {"CR"}},                // 53
    {"ci", {}},                    // 54
    {"hr", {"HR"}},                // 55
    {"cu", {"CU"}},                // 56
    {"cy", {"CY"}},                // 57
    {"cz", {"CZ", "CS"}},          // 58
    {"dk", {"DK"}},                // 59
    {"dj", {"DJ"}},                // 60
    {"dm", {"DM"}},                // 61
    {"do", {"DO"}},                // 62
    {"_galicia", {}},              // 63
    {"ec", {"EC"}},                // 64
    {"eg", {"EG", "EGYPT"}},       // 65
    {"sv", {"SV"}},                // 66
    {"gp", {}},                    // 67
    {"gq", {"GQ"}},                // 68
    {"er", {"ER"}},                // 69
    {"ee", {"EE"}},                // 70
    {"et", {"ET"}},                // 71
    {"fk", {}},                    // 72
    {"fo", {"FO"}},                // 73
    {"fj", {"FJ"}},                // 74
    {"fi", {"FI"}},                // 75
    {"fr", {"FR", "RE"}},          // 76
    {"ga", {"GA"}},                // 77
    {"gm", {"GM"}},                // 78
    {"ge", {"GE"}},                // 79
    {"de", {"DE"}},                // 80
    {"gh", {"GH"}},                // 81
    {"gi", {"GI"}},                // 82
    {"gr", {"GR"}},                // 83
    {"gd", {"GD"}},                // 84
    {"gu", {"GU"}},                // 85
    {"gt", {"GT"}},                // 86
    {"gn", {"GN"}},                // 87
    {"gw", {"GW"}},                // 88
    {"gy", {"GY"}},                // 89
    {"ht", {"HT"}},                // 90
    {"hn", {"HN"}},                // 91
    {"hk", {"HK"}},                // 92
    {"hu", {"HU"}},                // 93
    {"is", {"IS"}},                // 94
    {"in", {"IN", "HI"}},          // 95
    {"id", {"ID"}},                // 96
    {"ir", {"IR", "FA", "IRAN"}},  // 97
    {"iq", {"IQ", "IRAQ"}},        // 98
    {"ie", {"IE"}},                // 99
    {"im", {}},                    // 100
    {"il", {"IL"}},                // 101
    {"it", {"IT"}},                // 102
    {"jm", {"JM"}},                // 103
    {"jp", {"JP", "JA"}},          // 104
    {"je", {"JE"}},                // 105
    {"jo", {"JO", "JORDAN"}},      // 106
    {"kz", {"KZ"}},                // 107
    {"ke", {"KE"}},                // 108
    {"ki", {"KI"}},                // 109
    {"kw", {"KW"}},                // 110
    {"kg", {"KG"}},                // 111
    {"la", {"LO"}},                // 112
    {"lv", {"LV"}},                // 113
    {"lb", {"LB"}},                // 114
    {"ls", {"LS"}},                // 115
    {"lr", {"LR"}},                // 116
    {"ly", {"LY"}},                // 117
    {"li", {"LI"}},                // 118
    {"lt", {"LT"}},                // 119
    {"lu", {"LU"}},                // 120
    {"mo", {"MO"}},                // 121
    {"mk", {"MK"}},                // 122
    {"mg", {"MG"}},                // 123
    {"mw", {"MW"}},                // 124
    {"my", {"MY"}},                // 125
    {"mv", {"MV"}},                // 126
    {"ml", {"ML"}},                // 127
    {"mt", {"MT"}},                // 128
    {"mh", {"MH"}},                // 129
    {"mr", {"MR"}},                // 130
    {"mu", {"MU"}},                // 131
    {"mx", {"MX"}},                // 132
    {"fm", {"FM"}},                // 133
    {"md", {"MD"}},                // 134
    {"mc", {"MC"}},                // 135
    {"mn", {"MN"}},                // 136
    {"me", {"ME"}},                // 137
    {"ms", {"MS"}},                // 138
    {"ma", {"MA"}},                // 139
    {"mz", {"MZ"}},                // 140
    {"mm", {"MM"}},                // 141
    {"na", {"NA"}},                // 142
    {"nc", {}},                    // 143
    {"nr", {"NR"}},                // 144
    {"np", {"NP"}},                // 145
    {"cw", {}},                    // 146
    {"nl", {"NL"}},                // 147
    {"nz", {"NZ"}},                // 148
    {"ni", {"NI"}},                // 149
    {"ne", {"NE"}},                // 150
    {"ng", {"NG"}},                // 151
    {"nu", {}},                    // 152
    {"nf", {}},                    // 153
    {"kp", {}},                    // 154
    {"no", {"NO"}},                // 155
    {"_earth_pernefeldt", {}},     // 156
    {"om", {"OM"}},                // 157
    {"_olympic", {}},              // 158
    {"pk", {"PK"}},                // 159
    {"pw", {"PW"}},                // 160
    {"ps", {"PS"}},                // 161
    {"pa", {"PA"}},                // 162
    {"pg", {"PG"}},                // 163
    {"py", {"PY"}},                // 164
    {"pe", {"PE"}},                // 165
    {"ph", {"PH"}},                // 166
    {"pl", {"PL"}},                // 167
    {"pt", {"PT"}},                // 168
    {"pr", {"PR"}},                // 169
    {"qa", {"QA"}},                // 170
    {"re", {}},                    // 171
    {"ro", {"RO"}},                // 172
    {"ru", {"RU"}},                // 173
    {"rw", {"RW"}},                // 174
    {"lc", {"LC"}},                // 175
    {"ws", {"WS"}},                // 176
    {"sm", {"SM"}},                // 177
    {"st", {"ST"}},                // 178
    {"sa", {"SA"}},                // 179
    {"_scotland", {}},             // 180
    {"sn", {"SN"}},                // 181
    {"rs", {"RS"}},                // 182
    {"sc", {"SC"}},                // 183
    {"sl", {"SL"}},                // 184
    {"sg", {"SG"}},                // 185
    {"sk", {"SK"}},                // 186
    {"si", {"SI"}},                // 187
    {"sb", {"SB"}},                // 188
    {"ss", {}},                    // 189
    {"so", {"SO"}},                // 190
    {"za", {"ZA"}},                // 191
    {"kr", {"KR"}},                // 192
    {"es", {"ES"}},                // 193
    {"lk", {"LK"}},                // 194
    {"kn", {"KN"}},                // 195
    {"vc", {"VC"}},                // 196
    {"sd", {"SD"}},                // 197
    {"sr", {"SR"}},                // 198
    {"sz", {"SZ"}},                // 199
    {"se", {"SE"}},                // 200
    {"ch", {"CH"}},                // 201
    {"sy", {"SY"}},                // 202
    {"pf", {}},                    // 203
    {"tw", {"TW"}},                // 204
    {"tj", {"TJ"}},                // 205
    {"tz", {"TZ"}},                // 206
    {"th", {"TH"}},                // 207
    {"tl", {"TL"}},                // 208
    {"tg", {"TG"}},                // 209
    {"to", {"TO"}},                // 210
    {"tt", {"TT"}},                // 211
    {"tn", {"TN"}},                // 212
    {"tr", {"TR"}},                // 213
    {"tm", {"TM"}},                // 214
    {"tc", {"TC"}},                // 215
    {"tv", {"TV"}},                // 216
    {"ug", {"UG"}},                // 217
    {"ua", {"UA"}},                // 218
    {"ae", {"AE"}},                // 219
    {"gb", {"GB", "UK", "DX"}},    // 220
    {"gl", {}},                    // 221
    {"us", {"US", "EN", "XX"}},    // 222
    {"uy", {"UY"}},                // 223
    {"uz", {"UZ"}},                // 224
    {"vu", {"VU"}},                // 225
    {"va", {"VA"}},                // 226
    {"ve", {"VE"}},                // 227
    {"vn", {"VN"}},                // 228
    {"vg", {"VG"}},                // 229
    {"vi", {"VI"}},                // 230
    {"_wales", {}},                // 231
    {"eh", {"EH"}},                // 232
    {"ye", {"YE"}},                // 233
    {"zm", {"ZM"}},                // 234
    {"zw", {"ZW"}},                // 235
    {"af", {"AF"}},                // 236
};

// Linear search over every row and its three code slots, so the first row listing the code wins; a
// code placed in two rows would select the lower index. Matching is exact and case-sensitive, and
// every listed code is upper case: "US" selects 222 but "us" falls through to kFallbackFlag. Some
// rows also list language codes or words, so "EN" also gives 222, "JA" gives 104 and "IRAN" gives
// 97.
int FlagIndexForCountry(const char* code) {
    // A null or empty code, as for a locale that names no country, goes straight to the neutral
    // flag without scanning.
    if (code == nullptr || *code == '\0') {
        return kFallbackFlag;
    }
    for (int i = 0; i < kFlagCount; ++i) {
        // Rows with fewer than three codes leave the remaining slots as null pointers by aggregate
        // initialisation, and a row written with {} has all three slots null.
        for (const char* c : kFlags[i].codes) {
            // The null check skips those unused slots, so strcmp only ever sees real codes.
            if (c != nullptr && std::strcmp(c, code) == 0) {
                return i;
            }
        }
    }
    // No row matched, for example "ZZ". Rows that list no codes, such as 46 or 154, can never be
    // returned here; they are reachable only by using their index directly.
    return kFallbackFlag;
}

// Returns an empty image for an index outside 0..kFlagCount-1 or for a file that cannot be read.
// Otherwise it returns the picture cropped to its opaque rectangle and passed to Resized at w by
// h.
gen::Image LoadFlag(const std::string& flagDir, int index, int w, int h) {
    if (index < 0 || index >= kFlagCount) {
        return gen::Image();
    }
    // The path is flagDir, a slash and the row's file name plus ".png", so index 222 reads
    // "<flagDir>/us.png".
    gen::Image src = gen::ReadImage(flagDir + "/" + kFlags[index].file + ".png");
    // A failed read is returned unchanged, which gives the caller the empty image its contract
    // promises.
    if (src.empty()) {
        return src;
    }
    // The set draws each flag on a larger canvas with a margin and a drop
    // shadow; only the flag's own opaque area is scaled into the frame.
    int x0 = src.width(), y0 = src.height(), x1 = -1, y1 = -1;
    // Finds the bounding box of the pixels whose fourth channel (alpha) is at least 0.98. This
    // threshold leaves out the soft shadow and the semi-transparent edge pixels. x0/y0 start past
    // the far edges and x1/y1 start at -1, so the first opaque pixel sets all four.
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            if (src.Raw(x, y)[3] >= 0.98f) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    // Crops only when at least one pixel passed. A fully transparent picture keeps x1 = -1 and is
    // scaled uncropped.
    if (x1 >= x0 && y1 >= y0) {
        // Both ends are inclusive, hence the + 1: opaque columns 40 through 279 give a crop 240
        // pixels wide.
        src = src.Crop(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }
    // The crop's own aspect is not consulted; only w and h are passed on.
    return src.Resized(w, h);
}

}  // namespace flags
