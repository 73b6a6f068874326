/*
 * Formats each message into one line and hands it to the test sink, or writes it to stderr.
 */
#include "engine/system/Log.h"

#include <cstdarg>
#include <cstdio>

namespace sys {
namespace {

LogSink g_sink = nullptr;
void* g_sinkUser = nullptr;

}  // namespace

void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Messages longer than 1023 bytes are cut off; vsnprintf always ends the line with a NUL.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_sink) {
        g_sink(line, g_sinkUser);
        return;
    }
    fprintf(stderr, "%s\n", line);
}

void SetLogSink(LogSink sink, void* user) {
    g_sink = sink;
    g_sinkUser = user;
}

}  // namespace sys
