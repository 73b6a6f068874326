/*
 * Writes analytics events as JSON objects, one per line, appended to a file. logEvent builds each
 * line from the clock's time, the event name and at most one text field and one number field, and
 * passes every name, key and text through Clean and then JsonString. Clean replaces any value that
 * contains a configured non-empty secret, and JsonString uses Utf8At to decide at each byte
 * whether a whole UTF-8 character starts there.
 */
#include "services/Analytics.h"

#include <cinttypes>
#include <cstdio>

#include "engine/system/Clock.h"
#include "engine/system/Log.h"
#include "platform/FileWrite.h"

namespace {

// Length of the UTF-8 character at text[i], 0 when it is not one.
size_t Utf8At(const std::string& text, size_t i) {
    // The lead byte gives the length: below 0x80 is one byte, 0xC2–0xDF two, 0xE0–0xEF three and
    // 0xF0–0xF7 four, while continuation bytes, 0xC0, 0xC1 and 0xF8 upward start nothing.
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF8 ? 0
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC2 ? 2
                                         : 0;
    // A character cut off by the end of the text counts as invalid, so the loop below never reads
    // past the string.
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8At(text, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out + "\"";
}

Analytics::Analytics(std::string path, std::vector<std::string> secrets)
    : m_path(std::move(path)), m_secrets(std::move(secrets)) {}

std::string Analytics::Clean(const std::string& value) const {
    for (const std::string& secret : m_secrets) {
        // An empty secret is skipped because finding an empty string matches every value.
        if (!secret.empty() && value.find(secret) != std::string::npos) {
            return "[secret]";
        }
    }
    return value;
}

void Analytics::logEvent(const std::string& name, const std::string& textKey,
                         const std::string& text, const std::string& numberKey, int64_t number) {
    std::string line = "{\"time\":" + std::to_string(sys::AbsoluteTimeMs()) +
                       ",\"event\":" + JsonString(Clean(name));
    if (!textKey.empty()) {
        line += "," + JsonString(Clean(textKey)) + ":" + JsonString(Clean(text));
    }
    if (!numberKey.empty()) {
        // The number is written bare and is not passed through Clean.
        line += "," + JsonString(Clean(numberKey)) + ":" + std::to_string(number);
    }
    line += "}\n";
    std::string error;
    // A failure is only logged, so the event is lost and the caller is not told.
    if (!AppendToFile(m_path, line, 0600, &error)) {
        sys::Log("analytics: cannot append to %s: %s", m_path.c_str(), error.c_str());
    }
}
