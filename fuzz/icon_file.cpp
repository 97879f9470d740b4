// Fuzzes the icon file reader with damaged and made-up files. An icon it
// accepts must end inside the file, and the tile it gives must survive being
// written in the icon file form and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "graphics/icon_file.h"
#include "graphics/palette.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kv::ensure_palette_tables();
    // The file in a buffer of its own exact size, so that reading past it is caught.
    auto file = std::make_unique<uint8_t[]>(size);
    if (size) std::memcpy(file.get(), data, size);
    kv::IconBytes source({file.get(), size});
    kv::TilePixels tile;
    int64_t end = 0;
    if (!kv::read_icon(source, tile, end)) return 0;
    check(end > 0 && static_cast<uint64_t>(end) <= size);
    const auto again = kv::icon_file_bytes(tile);
    kv::IconBytes written({again.data(), again.size()});
    kv::TilePixels back;
    int64_t back_end = 0;
    check(kv::read_icon(written, back, back_end));
    check(back_end == static_cast<int64_t>(again.size()));
    check(back == tile);
    return 0;
}
