#pragma once

#include <cstddef>

// The bundle's table of localized texts. The file is UTF-8, one entry a line:
//   "key" = "text";
// with \" \\ \n and \t escapes inside the quotes. Blank lines and lines that
// start with // are ignored; a malformed line is logged and skipped.
struct StringTable {
    static constexpr int kMaxEntries = 1024;
    static constexpr int kPoolSize = 64 * 1024;  // unescaped keys and texts
    static constexpr int kMaxFileSize = 64 * 1024;

    // Replaces the contents with the file's entries. False (and an empty
    // table) when the file cannot be read or is too large.
    bool Load(const char* path);
    // Parses a table held in memory (not NUL-terminated); `source` names it in
    // log lines. Returns the number of entries taken.
    int Parse(const char* text, size_t length, const char* source);
    void Clear();
    int Count() const { return count; }

    // The text of key. A missing key gives defaultText when that is not
    // empty, else the key itself; a null key gives "".
    const char* Lookup(const char* key, const char* defaultText) const;

    struct Entry {
        int key;  // offsets into pool
        int text;
    };
    int count = 0;
    int poolUsed = 0;
    Entry entries[kMaxEntries];
    char pool[kPoolSize];
};

// The table of the running game, loaded from the bundle's "en.strings".
extern StringTable g_StringTable;

// Loads g_StringTable from the bundle; false when the file is missing.
bool LoadMainStringTable();

// Looks key up in g_StringTable with an empty default and copies the text
// into out: at most size - 1 bytes and a NUL, cut before a character that
// would not fit whole.
void LocalizedString(const char* key, char* out, size_t size);

// Copies UTF-8 text into out the same way (exposed for the screens' own
// formatted texts).
void CopyUtf8(const char* text, char* out, size_t size);
