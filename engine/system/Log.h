#pragma once

// The platform log: one line per call, written to stderr. Tests can route the
// lines to a sink of their own to check what was logged.
namespace sys {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = void (*)(const char* line, void* user);
// A null sink restores stderr.
void SetLogSink(LogSink sink, void* user);

}  // namespace sys
