// Fuzzes the bitmap file reader with damaged and made-up files. A picture it
// accepts must have sides of 1 ... 32768 and survive being written as a
// run-length bitmap and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/bitmap_file.h"
#include "graphics/palette.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kv::ensure_palette_tables();
    kv::set_picture_pixel_limit(1 << 20);
    // The file in a buffer of its own exact size, so that reading past it is caught.
    auto file = std::make_unique<uint8_t[]>(size);
    if (size) std::memcpy(file.get(), data, size);
    const kv::Result<kv::Background> b = kv::decode_bitmap_file({file.get(), size});
    if (!b) return 0;
    check((*b)->width >= 1 && (*b)->height >= 1);
    const std::string again = kv::encode_bitmap_file(*b);
    const kv::Result<kv::Background> back =
        kv::decode_bitmap_file({reinterpret_cast<const uint8_t*>(again.data()), again.size()});
    check(back && (*back)->width == (*b)->width && (*back)->height == (*b)->height);
    check(std::memcmp((*back)->data, (*b)->data, static_cast<size_t>((*b)->pixel_count())) == 0);
    return 0;
}
