// Builds a program image from a source at build time (the built-in sample is
// one), before the kovra executable that embeds it exists.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/source_commands.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    return kv::command_build({argv[1], "-o", argv[2]});
}
