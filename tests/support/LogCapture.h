/*
 * Routes the platform log into a vector while the object lives: construction installs the sink,
 * destruction removes it, and Contains reports whether any captured line holds a substring.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/system/Log.h"

// Collects the platform log's lines while in scope.
struct LogCapture {
    std::vector<std::string> lines;

    LogCapture() { sys::SetLogSink(&LogCapture::Sink, this); }
    ~LogCapture() { sys::SetLogSink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    // The user pointer is the capture registered at construction, so each line lands in that
    // object's vector.
    static void Sink(const char* line, void* user) {
        static_cast<LogCapture*>(user)->lines.emplace_back(line);
    }
};
