// Fuzzes the picture reader as a whole (bitmap, video frame, JPEG), mostly
// through video files: chunk sizes, padding and short frames.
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
    const kv::Result<kv::Background> b = kv::read_picture(source);
    if (b && ((*b)->width < 1 || (*b)->height < 1)) std::abort();
    return 0;
}
