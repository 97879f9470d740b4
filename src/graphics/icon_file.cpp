/*
 * Converts between icon files and tiles of palette indexes. read_icon follows the header to the
 * directory, lets choose pick an entry, then reads that image's bitmap header, colours, pixels and
 * mask with one running offset, and turns file colours into palette indexes through a conversion
 * map. The tile and `end` are written only after every read and check has passed, so a refused
 * file leaves both as they were. icon_file_bytes lays out the written form at fixed offsets.
 */
#include "graphics/icon_file.h"

#include <cstring>
#include <vector>

#include "graphics/conversion_map.h"
#include "graphics/palette.h"
#include "platform/bytes.h"

namespace kv {

namespace {

constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;
constexpr int kBitmapHeaderSize = 40;
constexpr int kMaskSize = 128;  // 32 rows of 4 bytes
constexpr uint32_t kImageSize = kBitmapHeaderSize + 256 * 4 + 1024 + kMaskSize;
constexpr uint32_t kImageOffset = kHeaderSize + kEntrySize;
static_assert(kImageOffset + kImageSize == kIconFileSize);

struct Entry {
    int side;     // 32 or 16
    int colours;  // 256 or 16
    uint32_t offset;
};

// Chooses among the directory's entries of one size: a 256-colour image
// always (the last one wins), a 16-colour one while none is chosen. An
// entry whose bit count names another depth (a true-colour or monochrome
// image stored with colour count 0) is no candidate.
bool choose(const std::vector<uint8_t>& dir, int side, Entry& chosen) {
    // While this stays false `chosen` is untouched, so read_icon can try side 32 and then side 16
    // with the same Entry.
    bool found = false;
    for (size_t at = 0; at + kEntrySize <= dir.size(); at += kEntrySize) {
        const uint8_t* e = dir.data() + at;
        if (e[0] != side || e[1] != side) continue;
        const uint16_t bits = load_u16(e + 6);
        if (e[2] == 0 && (bits == 0 || bits == 8)) {
            chosen = {side, 256, load_u32(e + 12)};
            found = true;
        } else if (e[2] == 16 && (bits == 0 || bits == 4) && !found) {
            chosen = {side, 16, load_u32(e + 12)};
            found = true;
        }
    }
    return found;
}

}  // namespace

bool IconBytes::read_at(int64_t offset, void* out, size_t n) {
    // The size test subtracts instead of adding, so a huge n cannot wrap round. Of 2238 bytes, 40
    // from offset 2200 are refused, as 38 are left.
    if (offset < 0 || static_cast<uint64_t>(offset) > bytes_.size() ||
        n > bytes_.size() - static_cast<size_t>(offset))
        return false;
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
}

bool read_icon(IconSource& source, TilePixels& tile, int64_t& end) {
    uint8_t header[kHeaderSize];
    if (!source.read_at(0, header, sizeof header)) return false;
    const uint16_t count = load_u16(header + 4);
    if (load_u16(header) != 0 || load_u16(header + 2) != 1 || count < 1 || count > 255)
        return false;
    std::vector<uint8_t> dir(size_t{count} * kEntrySize);
    if (!source.read_at(kHeaderSize, dir.data(), dir.size())) return false;
    Entry e{};
    if (!choose(dir, 32, e) && !choose(dir, 16, e)) return false;

    int64_t at = e.offset;
    uint8_t bitmap[kBitmapHeaderSize];
    if (!source.read_at(at, bitmap, sizeof bitmap)) return false;
    at += kBitmapHeaderSize;
    // The image must be what its entry says: planar data of that depth.
    const int bits = e.colours == 256 ? 8 : 4;
    if (load_u16(bitmap + 14) != bits || load_u32(bitmap + 16) != 0) return false;

    std::vector<uint8_t> colours(static_cast<size_t>(e.colours) * 4);
    if (!source.read_at(at, colours.data(), colours.size())) return false;
    at += static_cast<int64_t>(colours.size());
    ConversionMap map;
    if (!build_conversion_map(colours, static_cast<uint32_t>(e.colours), bits, map)) return false;

    // Rows come to 32, 16 or 8 bytes, multiples of four, so the file has no row padding to skip.
    const size_t row_bytes = static_cast<size_t>(e.side * bits / 8);
    std::vector<uint8_t> pixels(row_bytes * static_cast<size_t>(e.side));
    if (!source.read_at(at, pixels.data(), pixels.size())) return false;
    at += static_cast<int64_t>(pixels.size());
    uint8_t mask[kMaskSize];
    // The mask of a 16 x 16 image is neither read nor counted, so `end` then lies just after its
    // pixels.
    if (e.side == 32) {
        if (!source.read_at(at, mask, sizeof mask)) return false;
        at += kMaskSize;
    }

    const int scale = 32 / e.side;
    for (int y = 0; y < e.side; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * row_bytes;
        for (int x = 0; x < e.side; ++x) {
            // Two 4-bit pixels share a byte, the left one in the high half: 0xA3 gives 10 at even
            // x and 3 at odd x.
            const uint8_t raw = bits == 8 ? row[x] : (x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
            uint8_t p = map[raw];
            if (e.side == 32 && (mask[y * 4 + x / 8] & (0x80 >> (x % 8)))) p = kTransparentIndex;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    tile[static_cast<size_t>((y * scale + dy) * 32 + x * scale + dx)] = p;
        }
    }
    end = at;
    return true;
}

std::array<uint8_t, kIconFileSize> icon_file_bytes(const TilePixels& tile) {
    // Fields not stored below stay 0, among them the directory's colour count and bit count, which
    // choose accepts as a 256-colour image.
    std::array<uint8_t, kIconFileSize> out{};
    uint8_t* p = out.data();
    store_u16(p + 2, 1);  // an icon
    store_u16(p + 4, 1);  // one image
    p[6] = 32;
    p[7] = 32;
    store_u32(p + 14, kImageSize);
    store_u32(p + 18, kImageOffset);
    uint8_t* bitmap = p + kImageOffset;
    store_u32(bitmap, kBitmapHeaderSize);
    store_u32(bitmap + 4, 32);
    store_u32(bitmap + 8, 64);  // the pixels and the mask
    store_u16(bitmap + 12, 1);
    store_u16(bitmap + 14, 8);
    store_u32(bitmap + 20, 1024);
    uint8_t* colours = bitmap + kBitmapHeaderSize;
    // Starts at 1 so that entry 0 stays black: under a set mask bit, black leaves the screen
    // unchanged when the icon is drawn.
    for (int i = 1; i < kPaletteSize; ++i) {
        colours[i * 4] = kPalette[i].blue;
        colours[i * 4 + 1] = kPalette[i].green;
        colours[i * 4 + 2] = kPalette[i].red;
    }
    uint8_t* pixels = colours + 256 * 4;
    std::memcpy(pixels, tile.data(), tile.size());
    uint8_t* mask = pixels + 1024;
    // A row of 32 pixels fills 4 whole mask bytes, so i needs no splitting into row and column:
    // pixel 42 (row 1, column 10) sets 0x20 in byte 5.
    for (int i = 0; i < 1024; ++i)
        if (tile[static_cast<size_t>(i)] == kTransparentIndex) mask[i / 8] |= 0x80 >> (i % 8);
    return out;
}

}  // namespace kv
