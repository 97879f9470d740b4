/*
 * Reads a bitmap from memory into an IndexedImage whose rows run bottom first, whichever way the
 * file stores them. The header fields are checked first, then the colour table or the channel
 * masks are gathered, and finally the pixels are taken either from the run-length stream or from
 * plain padded rows. Each stored pixel becomes a palette index by way of import_colour_index,
 * except that an 8-bit image already using the system palette keeps its values. Unlike absent
 * run-length data, plain rows that are cut short make the import fail.
 */
#include "graphics/bmp_import.h"

#include <string>
#include <vector>

#include "platform/bytes.h"

namespace kv {

namespace {

// A channel of a bit-field pixel, scaled to 8 bits.
uint8_t channel(uint32_t pixel, uint32_t mask) {
    // A mask without bits would leave the loop below with no bit to find and the division with a
    // zero divisor.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    // Adding half of max rounds to the nearest value: with mask 0x7c00 max is 31, and a field of
    // 16 gives (4080 + 15) / 31 = 132.
    return static_cast<uint8_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

}  // namespace

Result<IndexedImage> import_bmp(std::string_view b) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.data());
    if (b.size() < 26 || p[0] != 'B' || p[1] != 'M') return failure("not a bitmap file");
    const uint32_t offset = load_u32(p + 10), header = load_u32(p + 14);
    const bool core = header == 12;
    // Once this passes, the fixed header fields read below lie inside the data: at least 26 bytes
    // for the 12-byte header, at least 54 for the others.
    if ((!core && header < 40) || 14 + uint64_t{header} > b.size())
        return failure("an unknown bitmap header");
    const int64_t width = core ? load_u16(p + 18) : load_i32(p + 18);
    const int64_t height = core ? int16_t(load_u16(p + 20)) : load_i32(p + 22);
    const uint16_t bits = core ? load_u16(p + 24) : load_u16(p + 28);
    const uint32_t compression = core ? 0 : load_u32(p + 30);
    uint32_t colours = core ? 0 : load_u32(p + 46);
    // Negated in 64 bits, where even the lowest 32-bit height has a positive counterpart.
    const uint64_t h64 = height < 0 ? uint64_t(-height) : uint64_t(height);
    if (width <= 0 || h64 == 0 || uint64_t(width) * h64 > (1u << 28))
        return failure("a bad bitmap size");
    const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    const bool fields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !rle && !fields) return failure("an unknown bitmap compression");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return failure("a bitmap of " + std::to_string(bits) + " bits per pixel");
    if (rle && height < 0) return failure("a compressed bitmap stored top row first");
    const bool top_down = height < 0;
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(h64);
    std::vector<Rgb> table;
    if (bits <= 8) {
        // A count of 0 or one too large for the depth means the full table, so 4 bits gives 16
        // colours. A smaller count is kept, and values beyond it turn into the default Rgb in
        // colour_index.
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        const uint64_t at = 14 + uint64_t{header}, entry = core ? 3 : 4;
        if (at + uint64_t{colours} * entry > b.size())
            return failure("the colour table runs past the end");
        for (uint32_t i = 0; i < colours; ++i)
            table.push_back({p[at + entry * i + 2], p[at + entry * i + 1], p[at + entry * i]});
    }
    // The defaults for plain pixels: five bits per channel at 16 bits, one byte per channel at 32.
    // Bit fields replace all three.
    uint32_t masks[3] = {0x7c00, 0x03e0, 0x001f};
    if (bits == 32) masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff;
    if (fields) {
        if (b.size() < 66) return failure("the bit fields run past the end");
        for (int k = 0; k < 3; ++k)
            masks[k] = load_u32(p + 54 + 4 * k);
    }
    const bool system_palette = bits == 8 && is_system_palette(table);
    auto colour_index = [&](uint32_t v) -> uint8_t {
        if (system_palette) return static_cast<uint8_t>(v);
        const Rgb c = v < table.size() ? table[v] : Rgb{};
        return import_colour_index(c.red, c.green, c.blue);
    };
    IndexedImage out{w, h, std::vector<uint8_t>(size_t{w} * h, 0)};
    if (offset > b.size()) return failure("the pixels run past the end");
    if (rle) {
        // Runs and literal stretches, bottom row first; skipped pixels stay transparent.
        size_t at = offset;
        uint32_t x = 0, y = 0;
        auto put = [&](uint32_t v) {
            // Pixels outside the image are dropped but still counted in x, so a run that is too
            // long is clipped at the row's edge and does not spill into the next row.
            if (x < w && y < h) out.pixels[size_t{y} * w + x] = colour_index(v);
            ++x;
        };
        while (at + 1 < b.size() && y < h) {
            const uint8_t n = p[at], v = p[at + 1];
            at += 2;
            if (n > 0) {
                for (uint32_t k = 0; k < n; ++k)
                    put(bits == 8 ? v : (k % 2 ? v & 15 : v >> 4));
            } else if (v == 0) {
                x = 0;
                ++y;
            } else if (v == 1) {
                break;
            } else if (v == 2) {
                if (at + 1 >= b.size()) break;
                // A delta moves right and up without writing, and the pixels it passes over keep
                // index 0.
                x += p[at];
                y += p[at + 1];
                at += 2;
            } else {
                const size_t bytes = bits == 8 ? v : (v + 1u) / 2;
                if (at + bytes > b.size()) return failure("a run past the end of the file");
                for (uint32_t k = 0; k < v; ++k)
                    put(bits == 8 ? p[at + k] : (k % 2 ? p[at + k / 2] & 15 : p[at + k / 2] >> 4));
                // Literal stretches are padded to an even length: five 4-bit pixels take 3 bytes
                // and advance by 4.
                at += bytes + (bytes & 1);
            }
        }
        return out;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes and occupy 16.
    const uint64_t stride = ((uint64_t{w} * bits + 31) / 32) * 4;
    if (offset + stride * h > b.size()) return failure("the pixels run past the end");
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t* src = p + offset + stride * row;
        // Stored rows run bottom first unless the height is negative.
        const uint32_t y = top_down ? h - 1 - row : row;
        uint8_t* dst = &out.pixels[size_t{y} * w];
        for (uint32_t x = 0; x < w; ++x) {
            if (bits <= 8) {
                const uint32_t bit = x * bits;
                // The leftmost pixel is in the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. At 8 bits the shift is always 0.
                dst[x] = colour_index((src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
            } else if (bits == 24) {
                const uint8_t* q = src + x * 3;
                dst[x] = import_colour_index(q[2], q[1], q[0]);
            } else {
                const uint32_t v = bits == 16 ? load_u16(src + x * 2) : load_u32(src + x * 4);
                dst[x] = import_colour_index(channel(v, masks[0]), channel(v, masks[1]),
                                             channel(v, masks[2]));
            }
        }
    }
    return out;
}

}  // namespace kv
