// Writes the packed colour lookup table that the kovra executable carries as
// its colour-table resource: the table is made by the nearest-colour rule and
// packed in the resource format. Run at build time.
#include <cstdio>
#include <vector>

#include "graphics/colour_lookup.h"
#include "graphics/table_packing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> table(kv::kColourLookupSize);
    kv::compute_colour_lookup_table(std::span<uint8_t, kv::kColourLookupSize>(table));
    const std::vector<uint8_t> packed = kv::pack_table(table);

    // The build must never carry a table that does not come back intact.
    std::vector<uint8_t> check(table.size());
    const kv::UnpackResult r = kv::unpack_table(packed, check);
    if (r.written != table.size() || check != table) {
        std::fprintf(stderr, "%s: the packed table does not unpack to the table\n", argv[0]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(packed.data(), 1, packed.size(), out) != packed.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("colour table: %zu bytes packed into %zu\n", table.size(), packed.size());
    return 0;
}
