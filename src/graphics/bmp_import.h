#pragma once
// Bitmap files brought into palette pixels by the source builder (and read
// back by the dumper's checks): core and info headers; 1, 4 and 8 bits with a
// colour table (uncompressed, RLE4, RLE8), 16 and 32 bits (plain or with bit
// fields), 24 bits. Colours go through import_colour_index unless the table
// is the system palette.
#include <string_view>

#include "graphics/indexed_image.h"
#include "platform/result.h"

namespace kv {

Result<IndexedImage> import_bmp(std::string_view bytes);

}  // namespace kv
