// Fuzzes the builder's picture import (PNG and bitmap files) with damaged and
// made-up files. A picture it accepts has as many pixels as its sides say,
// and written as the dumper writes it (an indexed PNG) it reads back with the
// same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/indexed_image.h"
#include "graphics/png_file.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The file in a string of its own exact size, so that reading past it is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const kv::Result<kv::IndexedImage> image = kv::import_picture(bytes);
    if (!image) {
        check(!image.error().empty());
        return 0;
    }
    check(image->width >= 1 && image->height >= 1);
    check(image->pixels.size() == std::size_t{image->width} * image->height);
    if (image->pixels.size() > (1u << 20)) return 0;  // large ones cost time, not coverage
    const kv::Result<std::string> png = kv::indexed_png_bytes(*image);
    check(png.ok());
    const kv::Result<kv::IndexedImage> back = kv::import_picture(*png);
    check(back && back->pixels == image->pixels);
    return 0;
}
