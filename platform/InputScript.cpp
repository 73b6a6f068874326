/*
 * Reads a text script of timed input events, one per line. Each line starts with a time in
 * seconds, then one of: touch with a phase and coordinate pairs, key down or up with an SDL key
 * name, or shot or text with the rest of the line. Lines that do not parse are skipped with a log
 * line, and the events are ordered by time.
 */
#include "platform/InputScript.h"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/system/Log.h"
#include "platform/FileRead.h"
#include "platform/TerminalText.h"

namespace {

// Scripts are small; a larger file is not a script.
constexpr size_t kMaxScriptSize = 1 << 20;
// A week of frames is more than any run needs.
constexpr double kMaxTime = 7 * 24 * 3600.0;
// Of a bad line, the log shows its start.
constexpr size_t kEchoedBytes = 80;

// The whole word must be a finite number: "1.5x", "inf" and "nan" are refused.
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
    // Skips whitespace and stops at the end of the line, so trailing spaces add no value.
    while (!(in >> std::ws).eof()) {
        if (!ReadNumber(in, &v)) {
            return false;
        }
        values.push_back(v);
    }
    // Coordinates come in x y pairs, at least one pair and at most kMaxTouches: "touch began 10 20
    // 30 40" gives two touches.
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
        // Trailing whitespace, such as a carriage return, is cut off, and an empty remainder
        // refuses the line.
        while (!e->text.empty() && isspace(static_cast<unsigned char>(e->text.back()))) {
            e->text.pop_back();
        }
        e->kind = word == "shot" ? ScriptEvent::Kind::Shot : ScriptEvent::Kind::Text;
        return !e->text.empty();
    }
    return false;
}

}  // namespace

bool InputScript::Load(const char* path) {
    events.clear();
    const OutsideFile file = ReadOutsideFile(path, kMaxScriptSize);
    if (!file.Read()) {
        sys::Log("Input script %s %s", path, file.problem.c_str());
        return false;
    }
    // Bad lines do not fail the load; only a file that cannot be read does.
    Parse(file.text, path);
    return true;
}

int InputScript::Parse(const std::string& text, const char* source) {
    events.clear();
    BadLineLog bad;
    std::istringstream in(text);
    std::string line;
    // Numbers count every line, blank and comment lines too, so logged numbers match the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        ScriptEvent e;
        e.line = number;
        if (!ParseLine(line, &e)) {
            // Each bad line is noted, and it is logged only when Note returns true.
            if (bad.Note()) {
                sys::Log("%s:%d: not an input event, skipped: %s", source, number,
                         TerminalText(line, kEchoedBytes).c_str());
            }
            continue;
        }
        events.push_back(std::move(e));
    }
    // A stable sort keeps file order among events with the same time.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    bad.Finish(source);
    return bad.Count();
}
