#pragma once

#include <cstddef>
#include <string>

// `text` as it may be written to a terminal: control characters (C0, DEL,
// C1), the marks that reorder what follows (bidirectional overrides and
// isolates), stray bytes and the backslash are written as \xNN, so the text
// cannot act on the terminal or disguise itself. At most `limit` bytes of it
// are shown.
std::string TerminalText(const std::string& text, size_t limit = std::string::npos);
