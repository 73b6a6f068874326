#include "platform/InputScript.h"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/system/Log.h"

namespace {

// Scripts are small; a larger file is not a script.
constexpr std::streamoff kMaxScriptSize = 1 << 20;
// A week of frames is more than any run needs.
constexpr double kMaxTime = 7 * 24 * 3600.0;
// Of a bad line, the log shows its start.
constexpr size_t kEchoedBytes = 80;

bool ReadNumber(std::istringstream& in, double* out) {
    std::string word;
    if (!(in >> word)) {
        return false;
    }
    char* end = nullptr;
    const double v = strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    *out = v;
    return true;
}

bool ParseTouch(std::istringstream& in, ScriptEvent* e) {
    std::string phase;
    in >> phase;
    if (phase == "began") {
        e->kind = ScriptEvent::Kind::TouchBegan;
    } else if (phase == "moved") {
        e->kind = ScriptEvent::Kind::TouchMoved;
    } else if (phase == "ended") {
        e->kind = ScriptEvent::Kind::TouchEnded;
    } else if (phase == "cancelled") {
        e->kind = ScriptEvent::Kind::TouchCancelled;
    } else {
        return false;
    }
    std::vector<double> values;
    double v = 0.0;
    while (!(in >> std::ws).eof()) {
        if (!ReadNumber(in, &v)) {
            return false;
        }
        values.push_back(v);
    }
    if (values.empty() || values.size() % 2 != 0 ||
        values.size() > 2 * static_cast<size_t>(ScriptEvent::kMaxTouches)) {
        return false;
    }
    for (size_t i = 0; i < values.size(); i += 2) {
        e->x[e->touchCount] = values[i];
        e->y[e->touchCount] = values[i + 1];
        ++e->touchCount;
    }
    return true;
}

bool ParseLine(const std::string& text, ScriptEvent* e) {
    std::istringstream in(text);
    if (!ReadNumber(in, &e->time) || e->time < 0.0 || e->time > kMaxTime) {
        return false;
    }
    std::string word;
    in >> word;
    if (word == "touch") {
        return ParseTouch(in, e);
    }
    if (word == "key") {
        std::string direction;
        in >> direction >> e->text;
        std::string extra;
        // Keys go by SDL's names; a misspelt one would press nothing.
        if (e->text.empty() || (in >> extra) ||
            SDL_GetKeyFromName(e->text.c_str()) == SDLK_UNKNOWN) {
            return false;
        }
        if (direction == "down") {
            e->kind = ScriptEvent::Kind::KeyDown;
        } else if (direction == "up") {
            e->kind = ScriptEvent::Kind::KeyUp;
        } else {
            return false;
        }
        return true;
    }
    if (word == "shot" || word == "text") {
        // The rest of the line, so file names and texts may hold spaces.
        std::getline(in >> std::ws, e->text);
        while (!e->text.empty() && isspace(static_cast<unsigned char>(e->text.back()))) {
            e->text.pop_back();
        }
        e->kind = word == "shot" ? ScriptEvent::Kind::Shot : ScriptEvent::Kind::Text;
        return !e->text.empty();
    }
    return false;
}

// Bytes of the UTF-8 character at `at` that a terminal shows as it is: 0 for
// a control character (C0, DEL or C1) or a byte of no whole character.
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
    // U+0080..U+009F: the C1 controls, which some terminals obey.
    if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
        return 0;
    }
    return length;
}

// A script line as it may be echoed to a terminal: control characters, stray
// bytes and the backslash are escaped, so the line cannot act on the
// terminal. At most `limit` bytes of the line are shown.
std::string Echo(const std::string& line, size_t limit) {
    const std::string text = line.substr(0, limit);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t shown = text[i] == '\\' ? 0 : ShownCharacter(text, i);
        if (shown > 0) {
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

bool InputScript::Load(const char* path) {
    events.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        sys::Log("Input script %s cannot be read", path);
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxScriptSize) {
        sys::Log("Input script %s is too large", path);
        return false;
    }
    file.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), size);
    Parse(text, path);
    return true;
}

int InputScript::Parse(const std::string& text, const char* source) {
    events.clear();
    int bad = 0;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        ScriptEvent e;
        e.line = number;
        if (!ParseLine(line, &e)) {
            sys::Log("%s:%d: not an input event, skipped: %s", source, number,
                     Echo(line, kEchoedBytes).c_str());
            ++bad;
            continue;
        }
        events.push_back(std::move(e));
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return bad;
}
