#pragma once

#include <cstddef>
#include <string>

// `text` as it may be written to a terminal: control characters (C0, DEL,
// C1), the marks that reorder what follows (bidirectional overrides, isolates
// and marks), the line and paragraph separators, bytes of no whole character
// (overlong and invalid UTF-8 too) and the backslash are written as \xNN, so
// the text cannot act on the terminal or disguise itself. At most `limit`
// bytes of it are shown.
std::string TerminalText(const std::string& text, size_t limit = std::string::npos);

// A whole line to be written, whose parts may already be TerminalText: the
// same escaping, but a backslash is kept, so that those parts read as they
// were written.
std::string TerminalLine(const std::string& line);

// A log sink (sys::SetLogSink) writing each line to stderr as TerminalLine:
// whatever outside text a log line carries reaches the terminal escaped.
void WriteTerminalLine(const char* line, void* user);
