/*
 * Converts between PNG files and palette pixels, leaving the coding itself to a module loaded on
 * first use. Reading flips the rows to bottom first and maps colours to palette indexes; writing
 * checks the frame and palette before the module sees them. Failures come back as results,
 * including a module that does not load.
 */
#include "graphics/png_file.h"

#include <memory>
#include <vector>

#include "graphics/codecs/image_modules.h"

namespace kv {

namespace {

// The PNG module, loaded at the first PNG file read or written.
const Result<const PngModule*>& png_module() {
    // Initialised once, so a failed load is remembered too and not tried again.
    static const Result<const PngModule*> module =
        image_module<PngModule>("png", "kovra_png_module");
    return module;
}

}  // namespace

Result<IndexedImage> import_png(std::string_view bytes) {
    const Result<const PngModule*>& png = png_module();
    if (!png) return png.failure();
    auto d = std::make_unique<DecodedPng>();
    if (Result<void> decoded = (*png)->decode(bytes, *d); !decoded) return decoded.failure();
    const uint32_t w = d->width, h = d->height;
    IndexedImage out{w, h, std::vector<uint8_t>(size_t{w} * h, 0)};
    // With the system palette the indexes are taken as they are, without a colour lookup that
    // might choose another index.
    const bool system_palette = d->indexed && is_system_palette(d->plte);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* dst = &out.pixels[size_t{h - 1 - y} * w];  // bottom row first
        for (uint32_t x = 0; x < w; ++x) {
            if (d->indexed) {
                const uint8_t p = d->data[size_t{y} * w + x];
                if (system_palette) {
                    dst[x] = p;
                } else {
                    // An index beyond the palette counts as a default Rgb, and one beyond the
                    // transparency list as opaque (255).
                    const Rgb c = p < d->plte.size() ? d->plte[p] : Rgb{};
                    dst[x] = import_colour_index(c.red, c.green, c.blue,
                                                 p < d->trns.size() ? d->trns[p] : 255);
                }
            } else {
                const uint8_t* q = &d->data[(size_t{y} * w + x) * 4];
                dst[x] = import_colour_index(q[0], q[1], q[2], q[3]);
            }
        }
    }
    return out;
}

Result<std::string> write_palette_png(const PaletteFrameView& frame,
                                      const PngPaletteOptions& options) {
    const size_t stride = frame.stride ? frame.stride : frame.width;
    // Has to come before the size check, where height - 1 would wrap around for a height of 0.
    if (frame.width == 0 || frame.height == 0) return failure("an image without pixels");
    // The last row needs no padding: width 3, stride 4 and height 2 need 4 + 3 = 7 bytes.
    if (stride < frame.width || frame.pixels.size() < stride * (frame.height - 1) + frame.width)
        return failure("fewer pixels than the image's size");
    if (options.colours.empty() || options.colours.size() > 256)
        return failure("a palette of " + std::to_string(options.colours.size()) + " colours");
    const Result<const PngModule*>& png = png_module();
    if (!png) return png.failure();
    Result<std::string> out = (*png)->write(frame, stride, options);
    if (!out) return failure("the PNG encoder failed: " + out.error());
    return out;
}

Result<std::string> indexed_png_bytes(const IndexedImage& image) {
    return write_palette_png({image.width, image.height, image.pixels, 0, true}, {kPalette, true});
}

}  // namespace kv
