/*
 * Sorts the pixels of a record into a drawing kind once, then lets that kind pick the cheapest way
 * to draw them. drawing_kind() stores its answer in the record's state, and draw_block() and
 * draw_tile() rely on the kind they are passed without checking the pixels again. Opaque rows are
 * copied with memcpy; masked rows go through draw_masked_row(). Shadows read the target, so
 * whatever lies below must be drawn first. Nothing here clips, so blocks must fit both buffers.
 */
#include "graphics/drawing_kind.h"

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Only kStateDecoded leads to a scan, so later calls return the stored kind until something
    // sets the state back.
    if (r->state == kStateDecoded) r->state = classify_pixels({r->data, n});
    return static_cast<PixelState>(r->state);
}

}  // namespace

PixelState drawing_kind(PictureRecord* r) {
    return kind_of(r, kTilePixels);
}

PixelState drawing_kind(BackgroundRecord* r) {
    // The count is worked out before kind_of() decodes the record, so it must already hold for an
    // undecoded one.
    return kind_of(r, static_cast<size_t>(r->pixel_count()));
}

namespace {

// A word of 8 pixels that holds no 0 and no 1 is copied whole: masking off
// the lowest bit leaves a zero byte exactly where a pixel was 0 or 1.
constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
inline bool plain_word(uint64_t v) {
    const uint64_t t = v & ~kLowBits;
    // Taking 1 from a zero byte sets its high bit; & ~t leaves out bytes whose high bit was set
    // already. Pixel 1 becomes 0, then 0xFF, and is flagged; pixel 0x80 becomes 0x7F and is not. A
    // borrow can flag a byte wrongly only above a real zero, so the yes or no stays right.
    return ((t - kLowBits) & ~t & kHighBits) == 0;
}

inline void draw_masked_pixels(uint8_t* target, const uint8_t* from, int32_t n,
                               const std::array<uint8_t, kPaletteSize>& shadow) {
    for (int32_t x = 0; x < n; ++x) {
        const uint8_t p = from[x];
        if (p == kTransparentIndex) continue;
        target[x] = p == kShadowIndex ? shadow[target[x]] : p;
    }
}

inline void draw_masked_row(uint8_t* target, const uint8_t* from, int32_t width,
                            const std::array<uint8_t, kPaletteSize>& shadow) {
    int32_t x = 0;
#if defined(__SSE2__)
    // 16 pixels at a time: transparent pixels keep the target's byte, the
    // others replace it, with no branch per pixel; a group that holds a
    // shadow pixel (rare) goes pixel by pixel through the shadow table.
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(static_cast<char>(kShadowIndex));
    static_assert(kTransparentIndex == 0);
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, one))) {
            draw_masked_pixels(target + x, from + x, 16, shadow);
            continue;
        }
        // keep is 0xFF where the source is 0: over a target of 9, source 0 leaves 9 and source 7
        // writes 7.
        const __m128i keep = _mm_cmpeq_epi8(v, zero);
        __m128i* to = reinterpret_cast<__m128i*>(target + x);
        const __m128i t = _mm_loadu_si128(to);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(keep, t), _mm_andnot_si128(keep, v)));
    }
#endif
    // With SSE2 at most one pass is left: a width of 29 goes as 16, 8 and 5 single pixels.
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        std::memcpy(&v, from + x, 8);
        if (plain_word(v))
            std::memcpy(target + x, &v, 8);
        else
            draw_masked_pixels(target + x, from + x, 8, shadow);
    }
    draw_masked_pixels(target + x, from + x, width - x, shadow);
}

}  // namespace

void draw_block(uint8_t* target, std::ptrdiff_t target_stride, PixelBlock source, int32_t width,
                int32_t height, PixelState kind) {
    // A negative width must stop here, since the cast for memcpy would turn it into a huge size.
    if (width <= 0 || height <= 0 || kind == kStateTransparent) return;
    const uint8_t* from = source.pixels;
    if (kind == kStateOpaque) {
        for (int32_t y = 0; y < height; ++y, target += target_stride, from += source.stride)
            std::memcpy(target, from, static_cast<size_t>(width));
        return;
    }
    const auto& shadow = shadow_table();
    for (int32_t y = 0; y < height; ++y, target += target_stride, from += source.stride)
        draw_masked_row(target, from, width, shadow);
}

void draw_tile(uint8_t* target, std::ptrdiff_t target_stride, const uint8_t* tile,
               PixelState kind) {
    if (kind == kStateTransparent) return;
    if (kind == kStateOpaque) {
        // A constant size: each row is two 16-byte moves, no call.
        for (int32_t y = 0; y < kTileSize; ++y, target += target_stride, tile += kTileSize)
            std::memcpy(target, tile, kTileSize);
        return;
    }
    const auto& shadow = shadow_table();
    for (int32_t y = 0; y < kTileSize; ++y, target += target_stride, tile += kTileSize)
        draw_masked_row(target, tile, kTileSize, shadow);
}

// One stride serves both buffers, so their rows must be equally far apart; memcpy also needs the
// rows not to overlap.
void copy_tile_block(uint8_t* target, const uint8_t* source, std::ptrdiff_t stride) {
    for (int32_t y = 0; y < kTileSize; ++y, target += stride, source += stride)
        std::memcpy(target, source, kTileSize);
}

}  // namespace kv
