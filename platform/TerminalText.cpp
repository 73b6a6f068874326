#include "platform/TerminalText.h"

#include <cstdio>

namespace {

// The code point of a whole UTF-8 character of `length` bytes at `at`.
unsigned CodePoint(const std::string& text, size_t at, size_t length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    unsigned value = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    for (size_t k = 1; k < length; ++k) {
        value = (value << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    }
    return value;
}

// Marks a terminal obeys rather than shows: the C1 controls, those that
// reorder the text after them, and the line and paragraph separators, which
// some terminals take for a line break.
bool Obeyed(unsigned c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028 ||
           c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Whether `second` may follow the lead byte `lead`: only the shortest form
// of a character is one (an overlong ESC, E0 80 9B, is not), and neither are
// UTF-16 surrogates or code points past U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0:
            return second >= 0xA0 && second <= 0xBF;
        case 0xED:
            return second >= 0x80 && second <= 0x9F;
        case 0xF0:
            return second >= 0x90 && second <= 0xBF;
        case 0xF4:
            return second >= 0x80 && second <= 0x8F;
        default:
            return (second & 0xC0) == 0x80;
    }
}

// Bytes of the UTF-8 character at `at` that a terminal shows as it is: 0 for
// a control character or mark it obeys, or a byte of no whole character.
size_t ShownCharacter(const std::string& text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    }
    const size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 0;
    if (length == 0 || at + length > text.size() ||
        !SecondByteFits(lead, static_cast<unsigned char>(text[at + 1]))) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return Obeyed(CodePoint(text, at, length)) ? 0 : length;
}

std::string Escaped(const std::string& text, size_t limit, bool backslashes) {
    const size_t end = text.size() < limit ? text.size() : limit;
    std::string out;
    for (size_t i = 0; i < end;) {
        const size_t shown = backslashes && text[i] == '\\' ? 0 : ShownCharacter(text, i);
        if (shown > 0 && i + shown <= end) {
            out.append(text, i, shown);
            i += shown;
            continue;
        }
        char escaped[8];
        snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i]));
        out += escaped;
        ++i;
    }
    return out;
}

}  // namespace

std::string TerminalText(const std::string& text, size_t limit) {
    return Escaped(text, limit, true);
}

std::string TerminalLine(const std::string& line) {
    return Escaped(line, std::string::npos, false);
}

void WriteTerminalLine(const char* line, void*) {
    const std::string shown = TerminalLine(line) + "\n";
    fputs(shown.c_str(), stderr);
}
