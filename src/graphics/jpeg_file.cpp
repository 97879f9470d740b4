// JPEG images: decoded by the JPEG module (kovra-jpeg.so, loaded at the first
// JPEG image read), then converted as a bitmap file of 24 bits per pixel, or
// of 8 bits with 256 grey entries.
#include <cstring>
#include <vector>

#include "graphics/bitmap_file.h"
#include "graphics/codecs/image_modules.h"
#include "graphics/media.h"
#include "graphics/picture_file.h"

namespace kv {

Result<Background> read_jpeg(PictureSource& source) {
    static const Result<const JpegModule*> module =
        image_module<JpegModule>("jpeg", "kovra_jpeg_module");
    if (!module) return module.failure();
    DecodedJpeg d;
    if (!(*module)->decode(source, kMaxBackgroundSide, picture_pixel_limit(), d))
        return failure("the JPEG image is damaged or of a form that is not read");
    const bool grey = d.grey;
    const int32_t width = d.width, height = d.height;

    // The decoded image goes through the conversion of a bitmap file: 24 bits
    // per pixel, or 8 bits with 256 grey entries.
    std::vector<uint8_t> greys;
    BitmapPixels image{width, height, grey ? 8 : 24, 0, {}, {}};
    std::vector<uint8_t> padded;
    const int64_t stride = bitmap_row_bytes(width, image.bits_per_pixel);
    const size_t tight = static_cast<size_t>(width) * (grey ? 1 : 3);
    if (static_cast<size_t>(stride) == tight) {
        image.rows = d.rows;
    } else {
        padded.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(padded.data() + size_t(y) * size_t(stride),
                        d.rows.data() + size_t(y) * tight, tight);
        image.rows = padded;
    }
    if (grey) {
        greys.resize(256 * 4);
        for (int i = 0; i < 256; ++i) {
            greys[i * 4] = greys[i * 4 + 1] = greys[i * 4 + 2] = static_cast<uint8_t>(i);
            greys[i * 4 + 3] = 0;
        }
        image.colours = greys;
    }
    return convert_bitmap_pixels(image);
}

}  // namespace kv
