/*
 * Reads bitmap files into palette backgrounds and writes backgrounds as 8-bit run-length bitmaps.
 * decode_bitmap_file checks the headers, finds the colour entries and the pixel data, unpacks
 * compressed rows with expand_run_lengths and leaves the colours to convert_bitmap_pixels. Data
 * that ends early reads as 0 instead of failing. encode_bitmap_file goes the other way and stores
 * the indexes directly with the program's palette. File rows and background rows both run from the
 * bottom up, so no row is turned over.
 */
#include "graphics/bitmap_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/conversion_map.h"
#include "graphics/error_diffusion.h"
#include "graphics/palette.h"
#include "platform/bytes.h"

namespace kv {

namespace {

// One limit shared by the whole program, 32768 x 32768 = 1073741824 pixels at first;
// decode_bitmap_file compares against it before any pixel memory is requested.
int64_t pixel_limit = int64_t{kMaxBackgroundSide} * kMaxBackgroundSide;

}  // namespace

int64_t picture_pixel_limit() {
    return pixel_limit;
}
// The value is taken unchecked and counts from the next decoding on. With 0 or less each bitmap is
// refused, since the smallest has 1 pixel.
void set_picture_pixel_limit(int64_t pixels) {
    pixel_limit = pixels;
}

// Converts by depth: 1 and 4 bits through a table of nearest colours, 8 bits through the file's
// colours with error diffusion, and 16, 24 and 32 bits directly with error diffusion. The depth
// has to be one of these, as decode_bitmap_file ensures.
Background convert_bitmap_pixels(const BitmapPixels& image) {
    const int32_t w = image.width, h = image.height;
    const int bpp = image.bits_per_pixel;
    const int64_t stride = bitmap_row_bytes(w, bpp);
    Background out = new_background(w, h);
    uint8_t* dst = out->data;
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    // A row of the file, zero beyond the data it has.
    auto source_row = [&](int32_t y) -> const uint8_t* {
        // Short rows share one buffer that the next call overwrites, so a row has to be used up
        // before another is asked for.
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(stride);
        if (start + static_cast<size_t>(stride) <= image.rows.size())
            return image.rows.data() + start;
        std::fill(row.begin(), row.end(), 0);
        if (start < image.rows.size())
            std::memcpy(row.data(), image.rows.data() + start, image.rows.size() - start);
        return row.data();
    };

    if (bpp == 1 || bpp == 4) {
        ConversionMap map;
        // Values for which build_conversion_map sets nothing come out black.
        map.fill(kBlackIndex);
        build_conversion_map(image.colours, image.stated_colours, bpp, map);
        for (int32_t y = 0; y < h; ++y, dst += w) {
            const uint8_t* p = source_row(y);
            for (int32_t x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits. With 1 bit, x = 10 is bit 5 of byte
                // 1; with 4 bits, x = 3 is the low half of byte 1.
                const int v =
                    bpp == 1 ? p[x >> 3] >> (7 - (x & 7)) & 1 : p[x >> 1] >> ((x & 1) ? 0 : 4) & 15;
                dst[x] = map[v];
            }
        }
        return out;
    }

    // One object serves the whole picture, because error diffusion carries the rounding error into
    // the next row; the rows have to be converted in order.
    ErrorDiffusion diffusion(w);
    if (bpp == 8) {
        const size_t entries = image.colours.size() / 4;
        std::vector<uint8_t> bgr(static_cast<size_t>(w) * 3);
        for (int32_t y = 0; y < h; ++y, dst += w) {
            const uint8_t* p = source_row(y);
            for (int32_t x = 0; x < w; ++x) {
                // An index behind the last entry falls back to entry 0, and without entries the
                // pixel is black, so nothing is read outside the colours.
                const size_t e = p[x] < entries ? p[x] : 0;
                const uint8_t* c = entries ? image.colours.data() + e * 4 : nullptr;
                for (int k = 0; k < 3; ++k)
                    bgr[size_t(x) * 3 + k] = c ? c[k] : 0;
            }
            diffusion.convert_row(bgr.data(), TrueColourLayout::kBgr24, dst);
        }
        return out;
    }
    const TrueColourLayout layout = bpp == 16   ? TrueColourLayout::kBgr555
                                    : bpp == 24 ? TrueColourLayout::kBgr24
                                                : TrueColourLayout::kBgrx32;
    // When the rows are complete they are converted in one call. Otherwise each goes through
    // source_row, which fills up what is lacking.
    if (image.rows.size() >= static_cast<size_t>(stride) * static_cast<size_t>(h)) {
        diffusion.convert_rows(image.rows.data(), stride, h, layout, dst);
        return out;
    }
    for (int32_t y = 0; y < h; ++y, dst += w)
        diffusion.convert_row(source_row(y), layout, dst);
    return out;
}

// Unpacks pairs of count and value. The caller has to pass rows already set to 0, since pixels
// skipped by an end mark are never written. The result is the number of data bytes used.
size_t expand_run_lengths(std::span<const uint8_t> data, bool nibbles, int64_t row_bytes,
                          std::span<uint8_t> rows) {
    // Positions count pixels (bytes, or halves of bytes for 4 bits) through
    // the rows one after another; nothing is written past the last row.
    const int64_t per_row = nibbles ? row_bytes * 2 : row_bytes;
    const int64_t end = nibbles ? int64_t(rows.size()) * 2 : int64_t(rows.size());
    int64_t at = 0, row_start = 0;
    // Values past the last row are dropped, so a count that is too long cannot write outside. With
    // 4 bits an even position fills the high half of a byte and an odd one the low half, leaving
    // the other half alone.
    auto put = [&](int v) {
        if (at >= end) return;
        if (nibbles) {
            uint8_t& b = rows[static_cast<size_t>(at >> 1)];
            b = (at & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 15))
                         : static_cast<uint8_t>((b & 0x0F) | (v & 15) << 4);
        } else {
            rows[static_cast<size_t>(at)] = static_cast<uint8_t>(v);
        }
        ++at;
    };
    size_t i = 0;
    while (i + 1 < data.size() && at < end) {
        const int count = data[i], value = data[i + 1];
        i += 2;
        // A run of 4-bit pixels alternates between the two halves of its value: count 5 with value
        // 0x3A gives 3, A, 3, A, 3.
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(nibbles ? (k & 1 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {  // end of line: the rest of the row stays 0
            // The next row is counted from the start of this one, not from the current position.
            // An end mark after a full row therefore does not skip a row.
            row_start += per_row;
            at = row_start;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {
            // A delta is not applied: its two offset bytes are read as the next pair.
        } else {  // an absolute run of `value` pixels, padded to an even byte count
            // Five 4-bit pixels take 3 bytes and 1 byte of padding, so i moves by 4. The padding
            // has to be skipped, or the following pairs would be read one byte off.
            const size_t bytes = nibbles ? (value + 1) / 2 : value;
            for (int k = 0; k < value && i + (nibbles ? k / 2 : k) < data.size(); ++k) {
                const uint8_t b = data[i + (nibbles ? k / 2 : k)];
                put(nibbles ? (k & 1 ? b & 15 : b >> 4) : b);
            }
            i += bytes + (bytes & 1);
        }
    }
    // The padding of a last run may lie beyond the data, so the count is cut to its size.
    return std::min(i, data.size());
}

// Checks the header fields before using them and returns a failure with its reason at the first
// that does not fit. file may hold less than the file_size bytes that were stated.
Result<Background> decode_bitmap_file(std::span<const uint8_t> file, size_t file_size) {
    constexpr size_t headers = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
    file_size = std::max(file_size, file.size());
    if (file_size < headers || file.size() < 2 || file[0] != 'B' || file[1] != 'M')
        return failure("not a bitmap file");
    // A file cut short within its headers or colour entries is read from a
    // copy with the missing bytes 0; the pixels read as 0 beyond the data by
    // themselves.
    uint8_t front[headers + 256 * 4] = {};
    // At most 54 + 256 * 4 = 1078 bytes are needed for the headers and the largest colour table.
    const size_t front_size = std::min(file_size, sizeof front);
    std::span<const uint8_t> bytes = file;
    if (file.size() < front_size) {
        std::memcpy(front, file.data(), file.size());
        bytes = {front, front_size};
    }
    const uint8_t* info = bytes.data() + kBitmapFileHeaderSize;
    const auto width = static_cast<int32_t>(load_u32(info + 4));
    const auto height = static_cast<int32_t>(load_u32(info + 8));
    const int bpp = load_u16(info + 14);
    const uint32_t compression = load_u32(info + 16);
    const uint32_t colours_used = load_u32(info + 32);
    if (load_u32(info) != kBitmapInfoHeaderSize)
        return failure("the bitmap header is not the 40-byte form");
    // The sides are read as signed numbers, so the negative height that marks rows running top
    // down is refused here too.
    if (width < 1 || width > kMaxBackgroundSide || height < 1 || height > kMaxBackgroundSide)
        return failure("the bitmap size is outside 1 ... 32768 (or the rows run top down)");
    // The product is formed in 64 bits and bounds the memory requested further down.
    if (int64_t{width} * height > pixel_limit)
        return failure("the bitmap is larger than a picture may be");
    if (load_u16(info + 12) != 1) return failure("the bitmap has more than one plane");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return failure("the bitmap depth is not 1, 4, 8, 16, 24 or 32 bits");
    // Compression 1 is the run-length form for 8 bits and 2 the one for 4 bits; each is accepted
    // at its own depth only.
    if (!(compression == 0 || (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4)))
        return failure("the bitmap compression is not read");

    BitmapPixels image{width, height, bpp, colours_used, {}, {}};
    size_t colours_end = headers;
    if (bpp <= 8) {
        // A stated count of 0 means the full table: 2, 16 or 256 entries. Counting in 64 bits
        // keeps count * 4 from wrapping for a huge stated count.
        const uint64_t count = colours_used ? colours_used : uint64_t{1} << bpp;
        if (count > 256 || headers + count * 4 > file_size)
            return failure("the colour entries run past the end of the bitmap");
        // The check above keeps this range within the first 1078 bytes and within file_size, which
        // bytes covers even for a file cut short.
        image.colours = bytes.subspan(headers, static_cast<size_t>(count) * 4);
        colours_end = headers + static_cast<size_t>(count) * 4;
    }
    // The pixels start where the file header says, when that lies inside the
    // file behind the headers; otherwise right behind the colour entries.
    size_t data_start = load_u32(bytes.data() + 10);
    if (data_start < headers || data_start >= file_size) data_start = colours_end;
    // The start may lie behind the bytes at hand when the file was cut short; the span is then
    // empty and the pixels read as 0.
    const std::span<const uint8_t> data = bytes.subspan(std::min(data_start, bytes.size()));

    const int64_t stride = bitmap_row_bytes(width, bpp);
    if (compression == 0) {
        image.rows = data;
        return convert_bitmap_pixels(image);
    }
    // Starts with zeros because end marks leave pixels unwritten. image.rows only points into this
    // vector, so the conversion has to finish before it goes out of scope.
    std::vector<uint8_t> rows(static_cast<size_t>(stride * height), 0);
    expand_run_lengths(data, compression == 2, stride, rows);
    image.rows = rows;
    return convert_bitmap_pixels(image);
}

std::string encode_bitmap_file(const Background& b) {
    const std::span<uint8_t> px = pixels(b);
    const int32_t w = b->width, h = b->height;
    std::string data;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = px.data() + size_t(y) * w;
        int32_t x = 0;
        while (x < w) {
            int32_t run = 1;
            // A count is one byte, so longer runs are split at 255.
            while (x + run < w && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                data.push_back(static_cast<char>(run));
                data.push_back(static_cast<char>(row[x]));
                x += run;
                continue;
            }
            // Bytes that do not repeat: an absolute run up to the next pair
            // of equal bytes, at most 255 long.
            int32_t n = 1;
            // Stops one byte before a pair of equal bytes, so that the pair starts a run of its
            // own.
            while (x + n < w && n < 255 && !(x + n + 1 < w && row[x + n] == row[x + n + 1]))
                ++n;
            // After a 0, the values 0, 1 and 2 are codes and not lengths, which is why a shorter
            // stretch cannot be an absolute run.
            if (n < 3) {  // absolute runs need 3 bytes at least; shorter ones go as runs of 1
                for (int32_t k = 0; k < n; ++k) {
                    data.push_back(1);
                    data.push_back(static_cast<char>(row[x + k]));
                }
            } else {
                data.push_back(0);
                data.push_back(static_cast<char>(n));
                data.append(reinterpret_cast<const char*>(row + x), static_cast<size_t>(n));
                // Keeps the data at an even length, as expand_run_lengths expects when it skips
                // the padding.
                if (n & 1) data.push_back(0);
            }
            x += n;
        }
        data.push_back(0);  // end of line
        data.push_back(0);
    }
    data.push_back(0);  // end of bitmap
    data.push_back(1);

    std::string file;
    file.reserve(kWrittenBitmapDataOffset + data.size());
    file += "BM";
    // The fields have to follow the order of the file format: file size, reserved bytes and data
    // offset, then the 40-byte header from its own size on.
    put_u32(file, static_cast<uint32_t>(kWrittenBitmapDataOffset + data.size()));
    put_u32(file, 0);
    put_u32(file, kWrittenBitmapDataOffset);
    put_u32(file, kBitmapInfoHeaderSize);
    put_u32(file, static_cast<uint32_t>(w));
    put_u32(file, static_cast<uint32_t>(h));
    put_u16(file, 1);
    put_u16(file, 8);
    // States the 8-bit run-length form, matching the packing above and the compression test in
    // decode_bitmap_file.
    put_u32(file, 1);
    put_u32(file, static_cast<uint32_t>(data.size()));
    put_u32(file, 5906);
    put_u32(file, 5906);
    put_u32(file, kUsedPaletteSize);
    put_u32(file, kUsedPaletteSize);
    // Entries are stored as blue, green, red and a fourth byte. Together they have to fill the
    // space up to kWrittenBitmapDataOffset exactly, or the stated data offset would miss the
    // pixels.
    for (const PaletteEntry& e : palette_entries()) {
        file.push_back(static_cast<char>(e.blue));
        file.push_back(static_cast<char>(e.green));
        file.push_back(static_cast<char>(e.red));
        file.push_back(static_cast<char>(e.zero));
    }
    return file + data;
}

}  // namespace kv
