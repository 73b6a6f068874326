// Writes the function library the game's server runs to standard output.
#include <cstdio>
#include <string>

#include "db/RedisScripts.h"

int main() {
    const std::string source = db::redis::LibrarySource(/*openLayout=*/false);
    return std::fwrite(source.data(), 1, source.size(), stdout) == source.size() ? 0 : 1;
}
