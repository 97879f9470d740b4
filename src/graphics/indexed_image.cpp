/*
 * Turns image files into palette pixels and runs those pixels through the image codec.
 * import_picture() has the palette tables built first, then picks the reader by the leading bytes
 * of the data. The codec result is a bare string, so decode_pixels() relies on its caller for the
 * width and height.
 */
#include "graphics/indexed_image.h"

#include "graphics/bmp_import.h"
#include "graphics/codec.h"
#include "graphics/png_file.h"

namespace kv {

uint8_t import_colour_index(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (alpha < 128) return kTransparentIndex;
    const Rgb c{red, green, blue};
    if (c == kTransparentColour) return kTransparentIndex;
    if (c == kShadowColour) return kShadowIndex;
    return nearest_index(blue, green, red);
}

bool is_system_palette(std::span<const Rgb> colours) {
    if (colours.empty()) return false;
    // Stops at the shorter of the two lengths: a 16-colour palette passes when its 16 entries
    // match, and entries from kUsedPaletteSize on are ignored.
    for (size_t i = 0; i < colours.size() && i < kUsedPaletteSize; ++i)
        if (colours[i] != kPalette[i]) return false;
    return true;
}

Result<IndexedImage> import_picture(std::string_view bytes) {
    ensure_palette_tables();
    if (bytes.starts_with(kPngSignature)) return import_png(bytes);
    if (bytes.starts_with("BM")) return import_bmp(bytes);
    return failure("neither a PNG nor a BMP file");
}

std::string encode_pixels(const IndexedImage& image) {
    std::string out(codec::encoded_size_bound(image.pixels.size()), '\0');
    auto n = codec::encode(image.pixels, image.width,
                           {reinterpret_cast<uint8_t*>(out.data()), out.size()});
    // Cuts the buffer from the size bound to the bytes really written; a failed encode gives an
    // empty string.
    out.resize(n ? *n : 0);
    return out;
}

bool decode_pixels(std::span<const uint8_t> data, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& pixels) {
    const size_t count = size_t{width} * height;
    pixels.assign(count, 0);
    return codec::decode(data, pixels, count, width).complete();
}

}  // namespace kv
