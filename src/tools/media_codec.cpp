// The pixels of media constants in the image codec.
#include "graphics/codec.h"
#include "tools/media_files.h"

namespace kv {

std::string encode_pixels(const IndexedImage& image) {
    std::string out(codec::encoded_size_bound(image.pixels.size()), '\0');
    auto n = codec::encode(image.pixels, image.width,
                           {reinterpret_cast<uint8_t*>(out.data()), out.size()});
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
