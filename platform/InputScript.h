#pragma once
#include <string>
#include <vector>

// A scripted session of input for the game host: one event a line, each with
// its time in seconds from the start of the run.
//
//   # a comment; blank lines are skipped
//   0.50 touch began 1250 700          touches at pixel positions; several
//   0.60 touch moved 1240 690 300 400  pairs are several fingers of one event
//   0.70 touch ended 1240 690
//   0.70 touch cancelled 300 400
//   1.00 key down Up                   a key by name, down or up
//   1.20 key up Up
//   1.50 text 123                      text typed into the focused field
//   2.00 shot menu.png                 a screenshot after the frame at 2.00 s
//
// Events run in time order (lines of equal time in file order).
struct ScriptEvent {
    enum class Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        KeyDown,
        KeyUp,
        Text,
        Shot,
    };
    static constexpr int kMaxTouches = 10;

    double time = 0.0;
    Kind kind = Kind::Shot;
    int touchCount = 0;
    double x[kMaxTouches] = {};
    double y[kMaxTouches] = {};
    // Key name, typed text (UTF-8) or screenshot file.
    std::string text;
    int line = 0;
};

class InputScript {
public:
    // Reads a script file. False, logged, when it is not a regular file of at
    // most 1 MiB or cannot be read; bad lines are skipped, the first few
    // logged with their numbers and the rest counted.
    bool Load(const char* path);
    // Parses script text; `source` names it in log lines. Returns the number
    // of bad lines.
    int Parse(const std::string& text, const char* source);

    const std::vector<ScriptEvent>& Events() const { return events; }
    // Time of the last event, 0 for an empty script.
    double EndTime() const { return events.empty() ? 0.0 : events.back().time; }

private:
    std::vector<ScriptEvent> events;
};
