// Writes the function library the game's server runs to standard output.
#include <cstdio>
#include <string>

#include "db/RedisScripts.h"
#include "tools/cli/ToolArguments.h"

// The tool takes no options and no operands; any operand ends it with status 2 and the usage.
int main(int argc, char** argv) {
    const ToolArguments args =
        ReadToolArguments(argc, argv, "redis_library", "",
                          "Writes the function library the game's server runs to standard "
                          "output,\nfor FUNCTION LOAD.",
                          {}, 0, 0);
    if (args.status >= 0) {
        return args.status;
    }
    const std::string source = db::redis::LibrarySource(/*openLayout=*/false);
    // Status 1 when fewer bytes than the whole library reach standard output.
    return std::fwrite(source.data(), 1, source.size(), stdout) == source.size() ? 0 : 1;
}
