// Fuzzes the JPEG reader: a damaged image fails the read, never the process,
// and the position stays inside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "graphics/bitmap_file.h"
#include "graphics/palette.h"
#include "graphics/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kv::ensure_palette_tables();
    kv::set_picture_pixel_limit(1 << 20);
    auto bytes = std::make_unique<uint8_t[]>(size);
    if (size) std::memcpy(bytes.get(), data, size);
    kv::MemoryPictureSource source({bytes.get(), size});
    const kv::Result<kv::Background> b = kv::read_jpeg(source);
    if (b && ((*b)->width < 1 || (*b)->height < 1)) std::abort();
    if (b && (source.position() < 0 || source.position() > int64_t(size))) std::abort();
    return 0;
}
