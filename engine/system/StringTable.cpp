/*
 * Parses a strings file, with lines of the form "key" = "value";, into one fixed character pool
 * and an array of entries, then looks texts up by key. Load clears the table, reads the whole file
 * into a static buffer and runs Parse. Parse unescapes each quoted string and checks it as UTF-8
 * while copying it into the pool. A bad line rolls the pool back. Lookup falls back to the default
 * text or to the key itself, and CopyUtf8 copies a result without splitting a character.
 */
#include "engine/system/StringTable.h"

#include <cstdio>
#include <cstring>

#include "engine/system/Log.h"
#include "engine/system/ResourcePath.h"

StringTable g_StringTable;

namespace {

char g_fileBuffer[StringTable::kMaxFileSize];

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Length of a valid UTF-8 sequence starting at s (at most `left` bytes), or 0.
int Utf8Length(const unsigned char* s, size_t left) {
    const unsigned char c = s[0];
    // The lead byte gives the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three and
    // 11110xxx four. A continuation byte or any other lead byte gives 0.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || static_cast<size_t>(n) > left) {
        return 0;
    }
    for (int i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Reject overlong forms and surrogates.
    const bool overlong = (n == 2 && c < 0xC2) || (n == 3 && c == 0xE0 && s[1] < 0xA0) ||
                          (n == 4 && c == 0xF0 && s[1] < 0x90);
    const bool surrogate = n == 3 && c == 0xED && s[1] >= 0xA0;
    // This keeps code points at or below U+10FFFF: after lead byte 0xF4 the second byte must be
    // below 0x90.
    const bool tooHigh = n == 4 && (c > 0xF4 || (c == 0xF4 && s[1] >= 0x90));
    return (overlong || surrogate || tooHigh) ? 0 : n;
}

// Reads a quoted string at line[*pos], unescaping it into the pool. Returns
// its pool offset, or -1 when the string is malformed or the pool is full.
int ReadQuoted(StringTable& t, const char* line, size_t len, size_t* pos) {
    size_t i = *pos;
    if (i >= len || line[i] != '"') {
        return -1;
    }
    ++i;
    // Bytes are written from poolUsed onward, but poolUsed moves only on success, so a failed read
    // claims nothing.
    const int start = t.poolUsed;
    int used = t.poolUsed;
    while (i < len && line[i] != '"') {
        const char c = line[i];
        if (c == '\\') {
            const char e = i + 1 < len ? line[i + 1] : '\0';
            const char one = e == 'n'    ? '\n'
                             : e == 't'  ? '\t'
                             : e == '"'  ? '"'
                             : e == '\\' ? '\\'
                                         : 0;
            // The >= test keeps one byte free for the NUL that is written after the closing quote.
            if (one == 0 || used + 1 >= StringTable::kPoolSize) {
                return -1;
            }
            t.pool[used++] = one;
            i += 2;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            return -1;  // control bytes (a NUL included) do not belong in a text
        }
        const int n = Utf8Length(reinterpret_cast<const unsigned char*>(line + i), len - i);
        if (n == 0 || used + n >= StringTable::kPoolSize) {
            return -1;
        }
        memcpy(t.pool + used, line + i, static_cast<size_t>(n));
        used += n;
        i += static_cast<size_t>(n);
    }
    if (i >= len) {
        return -1;  // no closing quote
    }
    t.pool[used++] = '\0';
    t.poolUsed = used;
    *pos = i + 1;
    return start;
}

void SkipSpaces(const char* line, size_t len, size_t* pos) {
    while (*pos < len && IsSpace(line[*pos])) {
        ++*pos;
    }
}

int Find(const StringTable& t, const char* key) {
    for (int i = 0; i < t.count; ++i) {
        if (strcmp(t.pool + t.entries[i].key, key) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

void StringTable::Clear() {
    count = 0;
    poolUsed = 0;
}

int StringTable::Parse(const char* text, size_t length, const char* source) {
    int taken = 0;
    size_t lineStart = 0;
    int lineNo = 0;
    // A UTF-8 byte-order mark is allowed before the first line.
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        lineStart = 3;
    }
    while (lineStart < length) {
        ++lineNo;
        size_t lineEnd = lineStart;
        while (lineEnd < length && text[lineEnd] != '\n')
            ++lineEnd;
        const char* line = text + lineStart;
        const size_t len = lineEnd - lineStart;
        lineStart = lineEnd + 1;

        size_t pos = 0;
        SkipSpaces(line, len, &pos);
        // Blank lines and lines that begin with // are skipped; they do not use a table entry.
        if (pos == len || (pos + 1 < len && line[pos] == '/' && line[pos + 1] == '/')) {
            continue;
        }
        if (count >= kMaxEntries) {
            sys::Log("StringTable: %s:%d: table full, rest skipped", source, lineNo);
            break;
        }
        // This is where the pool stood before the line; rolling back to it on failure drops a key
        // that was read even though its value was not.
        const int mark = poolUsed;
        const int key = ReadQuoted(*this, line, len, &pos);
        int value = -1;
        // An empty key leaves value at -1, so the line is logged as malformed.
        if (key >= 0 && pool[key] != '\0') {
            SkipSpaces(line, len, &pos);
            if (pos < len && line[pos] == '=') {
                ++pos;
                SkipSpaces(line, len, &pos);
                value = ReadQuoted(*this, line, len, &pos);
            }
        }
        bool ok = value >= 0;
        if (ok) {
            SkipSpaces(line, len, &pos);
            ok = pos < len && line[pos] == ';';
            ++pos;
            SkipSpaces(line, len, &pos);
            // After the semicolon only spaces or a // comment may follow, so "a" = "b"; // note is
            // accepted.
            ok = ok && (pos >= len || (pos + 1 < len && line[pos] == '/' && line[pos + 1] == '/'));
        }
        if (!ok) {
            poolUsed = mark;
            sys::Log("StringTable: %s:%d: malformed line skipped", source, lineNo);
            continue;
        }
        // A later entry of the same key replaces the earlier one.
        const int existing = Find(*this, pool + key);
        if (existing >= 0) {
            // For a duplicate key, count stays the same; the pool bytes of the old value and of
            // the repeated key stay allocated.
            entries[existing].text = value;
        } else {
            entries[count].key = key;
            entries[count].text = value;
            ++count;
        }
        ++taken;
    }
    return taken;
}

bool StringTable::Load(const char* path) {
    Clear();
    if (path == nullptr) {
        return false;
    }
    FILE* f = fopen(path, "rb");
    if (f == nullptr) {
        sys::Log("StringTable: cannot open %s", path);
        return false;
    }
    const size_t n = fread(g_fileBuffer, 1, sizeof g_fileBuffer, f);
    // A full buffer counts as too large only if another byte follows, so a file of exactly
    // kMaxFileSize bytes still loads.
    const bool tooLarge = n == sizeof g_fileBuffer && fgetc(f) != EOF;
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (tooLarge || failed) {
        sys::Log("StringTable: %s %s", path, tooLarge ? "is too large" : "cannot be read");
        return false;
    }
    // Load returns true even when every line was malformed; each bad line is only logged.
    Parse(g_fileBuffer, n, path);
    return true;
}

const char* StringTable::Lookup(const char* key, const char* defaultText) const {
    if (key == nullptr) {
        return "";
    }
    const int i = Find(*this, key);
    if (i >= 0) {
        return pool + entries[i].text;
    }
    // Without a non-empty default, an unknown key comes back as itself, so Lookup("menu.play", "")
    // returns "menu.play".
    return (defaultText && *defaultText) ? defaultText : key;
}

bool LoadMainStringTable() {
    const char* path = GetResourcePath("en", "strings");
    if (path == nullptr) {
        g_StringTable.Clear();
        sys::Log("StringTable: the bundle has no en.strings");
        return false;
    }
    return g_StringTable.Load(path);
}

void CopyUtf8(const char* text, char* out, size_t size) {
    if (out == nullptr || size == 0) {
        return;
    }
    size_t used = 0;
    if (text != nullptr) {
        const size_t len = strlen(text);
        while (used < len) {
            int n = Utf8Length(reinterpret_cast<const unsigned char*>(text + used), len - used);
            if (n == 0) {
                // A byte that is not valid UTF-8 counts as one byte, so the scan always moves
                // forward.
                n = 1;  // a stray byte is copied alone
            }
            // size - 1 reserves the terminator, and a character that does not fit whole is dropped
            // with everything after it: with size 3, "aé" (1 + 2 bytes) copies only "a".
            if (used + static_cast<size_t>(n) > size - 1) {
                break;
            }
            used += static_cast<size_t>(n);
        }
        memcpy(out, text, used);
    }
    out[used] = '\0';
}

void LocalizedString(const char* key, char* out, size_t size) {
    // Because the default is empty, a missing key is copied out as the key text itself.
    CopyUtf8(g_StringTable.Lookup(key, ""), out, size);
}
