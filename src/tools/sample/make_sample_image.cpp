// Writes the built-in sample program image: the smallest program that runs, a
// main function (with its command_line and return_code parameters) whose
// body is empty. It is embedded in the kovra executable at build time.
#include <cstdio>
#include <string>

#include "image/bytes.h"
#include "image/image_assembler.h"

using namespace kv;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    ChunkSet chunks;
    // IMPORT: the element names in order of first use.
    for (const char* name : {"function", "iparam", "command_line", "oparam", "return_code"}) {
        put_u8(chunks[kChunkImport].bytes, static_cast<uint8_t>(std::string(name).size()));
        chunks[kChunkImport].bytes += name;
        ++chunks[kChunkImport].count;
    }
    // LOCAL: the main function with its parameter groups.
    auto& local = chunks[kChunkLocal];
    put_tree_item(local.bytes, {kHasChildren, kTableImport, 0, kChunkProgram, 0, -1, 0, 47});
    put_tree_item(local.bytes, {kHasChildren | kHasNextSibling, kTableImport, 1, -1, -1, -1, -1, 53});
    put_tree_item(local.bytes, {0, kTableImport, 2, kChunkText, 1, -1, -1, 244});
    put_tree_item(local.bytes, {kHasChildren, kTableImport, 3, -1, -1, -1, -1, 54});
    put_tree_item(local.bytes, {0, kTableImport, 4, kChunkReal, 0, -1, -1, 245});
    local.count = 5;
    // PROGRAM: the main function's body, empty.
    put_tree_item(chunks[kChunkProgram].bytes, {0, kTableImport, 0, -1, -1, -1, -1, 47});
    chunks[kChunkProgram].count = 1;
    // REAL: the initial return code.
    put_f64(chunks[kChunkReal].bytes, 0.0);
    chunks[kChunkReal].count = 1;
    // TEXT: one English block: the program's name and the empty command line.
    auto& text = chunks[kChunkText];
    put_u32(text.bytes, 9);
    put_u32(text.bytes, 1252);
    for (std::string s : {"Kovra sample", ""}) {
        put_u32(text.bytes, static_cast<uint32_t>(s.size()));
        text.bytes += s;
    }
    text.count = 2;
    text.extra[1] = 1;

    std::string image = assemble_image(chunks);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
