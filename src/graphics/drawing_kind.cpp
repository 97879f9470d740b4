#include "graphics/drawing_kind.h"

#include <cstring>

#include "graphics/palette.h"

namespace kv {

PixelState classify_pixels(std::span<const uint8_t> pixels) {
    bool zero = false, other = false;
    for (uint8_t p : pixels) {
        if (p == kShadowIndex) return kStateMasked;
        (p == kTransparentIndex ? zero : other) = true;
    }
    if (zero && other) return kStateMasked;
    return other ? kStateOpaque : kStateTransparent;
}

namespace {

template <class Record>
PixelState kind_of(Record* r, size_t n) {
    ensure_decoded(r);
    if (r->state == kStateDecoded) r->state = classify_pixels({r->data, n});
    return static_cast<PixelState>(r->state);
}

}  // namespace

PixelState drawing_kind(PictureRecord* r) {
    return kind_of(r, kTilePixels);
}

PixelState drawing_kind(BackgroundRecord* r) {
    return kind_of(r, static_cast<size_t>(r->pixel_count()));
}

void draw_block(uint8_t* target, std::ptrdiff_t target_stride, PixelBlock source, int32_t width,
                int32_t height, PixelState kind) {
    if (width <= 0 || height <= 0 || kind == kStateTransparent) return;
    const uint8_t* from = source.pixels;
    if (kind == kStateOpaque) {
        for (int32_t y = 0; y < height; ++y, target += target_stride, from += source.stride)
            std::memcpy(target, from, static_cast<size_t>(width));
        return;
    }
    const auto& shadow = shadow_table();
    for (int32_t y = 0; y < height; ++y, target += target_stride, from += source.stride) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t p = from[x];
            if (p == kTransparentIndex) continue;
            target[x] = p == kShadowIndex ? shadow[target[x]] : p;
        }
    }
}

}  // namespace kv
