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

// Marks a terminal obeys rather than shows: the C1 controls, and those that
// reorder the text after them.
bool Obeyed(unsigned c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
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
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return Obeyed(CodePoint(text, at, length)) ? 0 : length;
}

}  // namespace

std::string TerminalText(const std::string& text, size_t limit) {
    const size_t end = text.size() < limit ? text.size() : limit;
    std::string out;
    for (size_t i = 0; i < end;) {
        const size_t shown = text[i] == '\\' ? 0 : ShownCharacter(text, i);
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
