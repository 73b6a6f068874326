/*
 * Reads and writes the blank-separated match messages. ParseMatchMessage splits the text into
 * fields and picks the kind by the first field. It checks every number that could index a table or
 * place a car before storing it. The Format functions write the same layouts, and ReadIntField,
 * ReadFloatField and CleanName serve as the shared field readers.
 */
#include "online/MatchMessage.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace online {
namespace {

constexpr int kMissionTypes = MissionType::Count;
constexpr int kTurns = 4;
constexpr int kLanes = 3;

float ReadFloatField(std::string_view field) {
    float value = 0.0f;
    // from_chars ignores the locale and stops at the first character it cannot use, so "1.5x"
    // reads as 1.5. "nan" and "inf" parse to non-finite values that the move check refuses, and a
    // leading '+' or no number at all gives 0.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large for a float: as unusable as infinity.
        return HUGE_VALF;
    }
    return error == std::errc() ? value : 0.0f;
}

void AppendInt(std::string* out, int64_t value) {
    char buffer[24];
    // 24 characters hold any int64 in decimal; each value is written after its separating blank.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out->push_back(' ');
    out->append(buffer, end);
}

// "%f": fixed notation with six decimals, whatever the process locale.
void AppendReal(std::string* out, float value) {
    char buffer[64];
    // E.g. 1.5 is written as " 1.500000".
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out->push_back(' ');
    if (error != std::errc()) {
        // Only values far beyond any round's do not fit; the peer drops them.
        out->append("inf");
        return;
    }
    out->append(buffer, end);
}

}  // namespace

int32_t ReadIntField(std::string_view field) {
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // Digits are still consumed once the value passes INT32_MAX, but the value stops growing, so
    // the int64 cannot overflow: "-2147483649" reads 2147483649, is negated and returns INT32_MIN.
    // A sign alone gives 0, and "12ab" gives 12.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        if (value <= INT32_MAX) {
            value = value * 10 + (field[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

std::string CleanName(std::string_view name) {
    std::string out;
    out.reserve(std::min(name.size(), kMaxNameBytes));
    for (const char c : name) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Bytes 0x80 and above are kept, so UTF-8 passes through; only C0 controls and DEL are
        // dropped.
        if (b < 0x20 || b == 0x7f) {
            continue;
        }
        out.push_back(c);
    }
    if (out.size() > kMaxNameBytes) {
        // If out[255] continues a character, cut walks back to that character's lead byte, and the
        // lead byte is dropped too: 254 ASCII bytes followed by a two-byte character leave 254
        // bytes.
        size_t cut = kMaxNameBytes;
        // Back up over continuation bytes so a character is kept whole or not at all.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
    }
    return out;
}

bool ParseMatchMessage(std::string_view text, MatchMessage* message, const char** why) {
    *message = MatchMessage();
    *why = "";
    if (text.size() > kMaxMessageBytes) {
        *why = "too long";
        return false;
    }
    // Fields split at every single blank; an empty text between two blanks
    // is an empty field.
    std::string_view fields[kGameBeginFields];
    int count = 0;
    size_t nameStart = std::string_view::npos;
    size_t begin = 0;
    // count goes on past the array, which holds only the first kGameBeginFields fields. An empty
    // text gives one empty field and kind Other, while "O Y" gives count 2.
    for (;;) {
        const size_t blank = text.find(' ', begin);
        const size_t end = blank == std::string_view::npos ? text.size() : blank;
        if (count < kGameBeginFields) {
            fields[count] = text.substr(begin, end - begin);
        }
        // The name runs from the fifth field's start to the end of the text, so "P 120 3 45 Ann
        // Lee" keeps "Ann Lee" with its blank.
        if (count == 4) {
            nameStart = begin;
        }
        ++count;
        if (blank == std::string_view::npos) {
            break;
        }
        begin = blank + 1;
    }
    message->fieldCount = count;
    const std::string_view letter = fields[0];

    if (letter == "U") {
        message->kind = MessageKind::Move;
        // Extra fields are ignored, and missing ones stay 0.
        const int values = std::min(count - 1, kMoveValues);
        for (int i = 0; i < values; ++i) {
            const float v = ReadFloatField(fields[1 + i]);
            if (!std::isfinite(v) || std::fabs(v) > kMaxMoveMagnitude) {
                *why = "a position or time out of range";
                return false;
            }
            message->move[i] = v;
        }
    } else if (letter == "S") {
        message->kind = MessageKind::Start;
    } else if (letter == "I") {
        message->kind = MessageKind::GameBegin;
        // With fewer than 62 fields the round stays zeroed and the message is still accepted.
        if (count >= kGameBeginFields) {
            const int32_t mission = ReadIntField(fields[1]);
            if (mission < 0 || mission >= kMissionTypes) {
                *why = "a mission type out of range";
                return false;
            }
            message->info.iMissionType = mission;
            for (int i = 0; i < kRoundDirections; ++i) {
                const int32_t turn = ReadIntField(fields[2 + i]);
                if (turn < 0 || turn >= kTurns) {
                    *why = "a turn out of range";
                    return false;
                }
                message->info.directions[i] = static_cast<char>(turn);
            }
            for (int j = 0; j < kRoundTrafficWaves; ++j) {
                const int32_t lane = ReadIntField(fields[2 + kRoundDirections + j]);
                if (lane < 0 || lane >= kLanes) {
                    *why = "a lane out of range";
                    return false;
                }
                message->info.aicar[j] = static_cast<char>(lane);
            }
        }
    } else if (letter == "O") {
        message->kind = MessageKind::GameOver;
        message->finished = count >= 2 && fields[1] == "Y";
    } else if (letter == "A" || letter == "P") {
        const bool profile = letter == "P";
        message->kind = profile ? MessageKind::Profile : MessageKind::Rematch;
        if (count >= (profile ? 5 : 3)) {
            // P sends the rating before the car and A the car before the rating, just as
            // FormatProfile and FormatRematch write them.
            const int carField = profile ? 2 : 1;
            const int ratingField = profile ? 1 : 2;
            message->carType = ReadIntField(fields[carField]);
            if (message->carType < 0 || message->carType >= kCarModelCount) {
                *why = "a car model out of range";
                return false;
            }
            message->rating =
                std::clamp(ReadIntField(fields[ratingField]), -kMaxPeerRating, kMaxPeerRating);
            if (profile) {
                const int32_t country = ReadIntField(fields[3]);
                // A flag that cannot be shown: the first one rather than a stray index.
                message->country = country >= 0 && country < kCountryCount ? country : 0;
                const std::string name = CleanName(text.substr(nameStart));
                // name.size() is at most 255, so the terminator still falls inside the 256-byte
                // array.
                name.copy(message->name, kMaxNameBytes);
                message->name[name.size()] = '\0';
            }
        }
    } else if (letter == "R") {
        message->kind = MessageKind::Version;
        if (count >= 2) {
            // version is 64-bit but is read as an int32 field.
            message->version = ReadIntField(fields[1]);
        }
    } else if (letter == "T") {
        message->kind = MessageKind::Ping;
    }
    // Letters not listed are accepted as Other.
    return true;
}

std::string FormatStart() {
    return "S";
}

std::string FormatVersion(int version) {
    std::string out = "R";
    AppendInt(&out, version);
    return out;
}

std::string FormatProfile(int rating, int carType, int country, std::string_view alias) {
    std::string out = "P";
    AppendInt(&out, rating);
    AppendInt(&out, carType);
    AppendInt(&out, country);
    // The blank is written even for an empty alias, so the receiver still counts 5 fields, with an
    // empty name.
    out.push_back(' ');
    out.append(CleanName(alias));
    return out;
}

std::string FormatGameBegin(const RoundInfo& info) {
    std::string out = "I";
    AppendInt(&out, info.iMissionType);
    for (const char d : info.directions) {
        // The cast writes each char as a number; with the letter and mission this gives 1 + 1 + 20
        // + 40 = 62 fields.
        AppendInt(&out, static_cast<signed char>(d));
    }
    for (const char lane : info.aicar) {
        AppendInt(&out, static_cast<signed char>(lane));
    }
    return out;
}

std::string FormatMove(const float (&values)[kMoveValues]) {
    std::string out = "U";
    for (const float v : values) {
        AppendReal(&out, v);
    }
    return out;
}

std::string FormatPing() {
    return "T";
}

std::string FormatGameOver(bool finished) {
    return finished ? "O Y" : "O N";
}

std::string FormatRematch(int carType, int rating) {
    std::string out = "A";
    AppendInt(&out, carType);
    AppendInt(&out, rating);
    return out;
}

}  // namespace online
