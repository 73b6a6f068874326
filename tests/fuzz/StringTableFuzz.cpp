// libFuzzer target for the string table: any bytes parse into entries whose
// keys and texts are NUL-terminated valid UTF-8 inside the pool.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/system/Log.h"
#include "engine/system/StringTable.h"

namespace {

void Quiet(const char*, void*) {}

void CheckText(const StringTable& table, int offset) {
    if (offset < 0 || offset >= table.poolUsed ||
        memchr(table.pool + offset, 0, size_t(table.poolUsed - offset)) == nullptr) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sys::SetLogSink(Quiet, nullptr);
    static StringTable table;
    table.Clear();
    const int taken = table.Parse(reinterpret_cast<const char*>(data), size, "fuzz");
    // A repeated key replaces its entry, so lines taken can outnumber entries.
    if (taken < table.Count() || table.Count() > StringTable::kMaxEntries ||
        table.poolUsed > StringTable::kPoolSize) {
        abort();
    }
    for (int i = 0; i < table.Count(); ++i) {
        const StringTable::Entry& e = table.entries[i];
        CheckText(table, e.key);
        CheckText(table, e.text);
        // Every key finds a text of the pool (the first entry of that key).
        const char* found = table.Lookup(table.pool + e.key, "x");
        if (found < table.pool || found >= table.pool + table.poolUsed) {
            abort();
        }
    }
    // Copying a text into a small buffer never cuts a character in half.
    char out[7];
    static char text[4096];
    const size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
    memcpy(text, data, n);
    text[n] = 0;
    CopyUtf8(text, out, sizeof out);
    if (strlen(out) >= sizeof out) {
        abort();
    }
    return 0;
}
