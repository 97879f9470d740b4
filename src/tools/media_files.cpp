#include "tools/media_files.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "graphics/palette.h"
#include "image/bytes.h"

namespace kv {

bool read_file(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool write_file(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
        error = std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

std::vector<std::array<uint8_t, 4>> palette_chunk_entries() {
    std::vector<std::array<uint8_t, 4>> out;
    for (const PaletteEntry& e : palette_entries())
        out.push_back({e.blue, e.green, e.red, e.zero});
    return out;
}

namespace {

// A true colour to a palette index: transparent pixels and the transparent
// colour give 0, the shadow colour 1, every other colour the nearest one.
uint8_t index_of(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (alpha < 128) return kTransparentIndex;
    const Rgb c{red, green, blue};
    if (c == kTransparentColour) return kTransparentIndex;
    if (c == kShadowColour) return kShadowIndex;
    return nearest_index(blue, green, red);
}

// ---- PNG ---------------------------------------------------------------

struct PngReadState {
    const std::string* bytes;
    size_t at;
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (s->at + n > s->bytes->size()) png_error(png, "the file ends early");
    std::memcpy(out, s->bytes->data() + s->at, n);
    s->at += n;
}

void png_error_handler(png_structp png, png_const_charp message) {
    auto* why = static_cast<std::string*>(png_get_error_ptr(png));
    *why = message;
    png_longjmp(png, 1);
}
void png_warning_handler(png_structp, png_const_charp) {}

// Decodes into `rows` (top row first): palette indexes when `indexed`, else RGBA.
bool png_decode(const std::string& bytes, uint32_t& width, uint32_t& height, bool& indexed,
                std::vector<uint8_t>& data, std::vector<Rgb>& plte, std::vector<uint8_t>& trns,
                std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, png_error_handler,
                                             png_warning_handler);
    if (!png) return (error = "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep>* row_pointers = new std::vector<png_bytep>();
    PngReadState state{&bytes, 0};
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &state, png_read_bytes);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        if (uint64_t{width} * height > (uint64_t{1} << 28))
            png_error(png, "the image is too large");
        const int type = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        indexed = type == PNG_COLOR_TYPE_PALETTE;
        if (indexed) {
            png_colorp colours = nullptr;
            int n = 0;
            if (png_get_PLTE(png, info, &colours, &n))
                for (int i = 0; i < n; ++i)
                    plte.push_back({colours[i].red, colours[i].green, colours[i].blue});
            png_bytep alpha = nullptr;
            int na = 0;
            if (png_get_tRNS(png, info, &alpha, &na, nullptr)) trns.assign(alpha, alpha + na);
            if (depth < 8) png_set_packing(png);
        } else {
            if (depth == 16) png_set_strip_16(png);
            if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
                png_set_gray_to_rgb(png);
            if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
            if (depth < 8 && type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        }
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const size_t stride = png_get_rowbytes(png, info);
        data.assign(stride * height, 0);
        row_pointers->resize(height);
        for (uint32_t y = 0; y < height; ++y)
            (*row_pointers)[y] = data.data() + y * stride;
        png_read_image(png, row_pointers->data());
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    delete row_pointers;
    return ok;
}

bool load_png(const std::string& bytes, IndexedImage& out, std::string& error) {
    uint32_t w = 0, h = 0;
    bool indexed = false;
    std::vector<uint8_t> data, trns;
    std::vector<Rgb> plte;
    if (!png_decode(bytes, w, h, indexed, data, plte, trns, error)) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(size_t{w} * h, 0);
    // A palette equal to the system's keeps the indexes as they are.
    bool system_palette = indexed && !plte.empty();
    for (size_t i = 0; system_palette && i < plte.size() && i < kUsedPaletteSize; ++i)
        if (plte[i] != kPalette[i]) system_palette = false;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* dst = &out.pixels[size_t{h - 1 - y} * w];  // bottom row first
        for (uint32_t x = 0; x < w; ++x) {
            if (indexed) {
                const uint8_t p = data[size_t{y} * w + x];
                if (system_palette) {
                    dst[x] = p;
                } else {
                    const Rgb c = p < plte.size() ? plte[p] : Rgb{};
                    dst[x] = index_of(c.red, c.green, c.blue, p < trns.size() ? trns[p] : 255);
                }
            } else {
                const uint8_t* q = &data[(size_t{y} * w + x) * 4];
                dst[x] = index_of(q[0], q[1], q[2], q[3]);
            }
        }
    }
    return true;
}

void png_write_bytes(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void png_flush(png_structp) {}

// ---- BMP ---------------------------------------------------------------

// A channel of a bit-field pixel, scaled to 8 bits.
uint8_t channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<uint8_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// Bitmap files: core and info headers; 1, 4 and 8 bits with a colour table
// (uncompressed, RLE4, RLE8), 16 and 32 bits (plain or with bit fields), 24 bits.
bool load_bmp(const std::string& b, IndexedImage& out, std::string& error) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.data());
    if (b.size() < 26 || p[0] != 'B' || p[1] != 'M') return (error = "not a bitmap file"), false;
    const uint32_t offset = load_u32(p + 10), header = load_u32(p + 14);
    const bool core = header == 12;
    if ((!core && header < 40) || 14 + uint64_t{header} > b.size())
        return (error = "an unknown bitmap header"), false;
    const int64_t width = core ? load_u16(p + 18) : load_i32(p + 18);
    const int64_t height = core ? int16_t(load_u16(p + 20)) : load_i32(p + 22);
    const uint16_t bits = core ? load_u16(p + 24) : load_u16(p + 28);
    const uint32_t compression = core ? 0 : load_u32(p + 30);
    uint32_t colours = core ? 0 : load_u32(p + 46);
    const uint64_t h64 = height < 0 ? uint64_t(-height) : uint64_t(height);
    if (width <= 0 || h64 == 0 || uint64_t(width) * h64 > (1u << 28))
        return (error = "a bad bitmap size"), false;
    const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    const bool fields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !rle && !fields)
        return (error = "an unknown bitmap compression"), false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return (error = "a bitmap of " + std::to_string(bits) + " bits per pixel"), false;
    if (rle && height < 0) return (error = "a compressed bitmap stored top row first"), false;
    const bool top_down = height < 0;
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(h64);
    std::vector<Rgb> table;
    if (bits <= 8) {
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        const uint64_t at = 14 + uint64_t{header}, entry = core ? 3 : 4;
        if (at + uint64_t{colours} * entry > b.size())
            return (error = "the colour table runs past the end"), false;
        for (uint32_t i = 0; i < colours; ++i)
            table.push_back({p[at + entry * i + 2], p[at + entry * i + 1], p[at + entry * i]});
    }
    uint32_t masks[3] = {0x7c00, 0x03e0, 0x001f};
    if (bits == 32) masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff;
    if (fields) {
        if (b.size() < 66) return (error = "the bit fields run past the end"), false;
        for (int k = 0; k < 3; ++k)
            masks[k] = load_u32(p + 54 + 4 * k);
    }
    bool system_palette = bits == 8 && !table.empty();
    for (size_t i = 0; system_palette && i < table.size() && i < kUsedPaletteSize; ++i)
        if (table[i] != kPalette[i]) system_palette = false;
    auto colour_index = [&](uint32_t v) -> uint8_t {
        if (system_palette) return static_cast<uint8_t>(v);
        const Rgb c = v < table.size() ? table[v] : Rgb{};
        return index_of(c.red, c.green, c.blue, 255);
    };
    out.width = w;
    out.height = h;
    out.pixels.assign(size_t{w} * h, 0);
    if (offset > b.size()) return (error = "the pixels run past the end"), false;
    if (rle) {
        // Runs and literal stretches, bottom row first; skipped pixels stay transparent.
        size_t at = offset;
        uint32_t x = 0, y = 0;
        auto put = [&](uint32_t v) {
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
                x += p[at];
                y += p[at + 1];
                at += 2;
            } else {
                const size_t bytes = bits == 8 ? v : (v + 1u) / 2;
                if (at + bytes > b.size()) return (error = "a run past the end of the file"), false;
                for (uint32_t k = 0; k < v; ++k)
                    put(bits == 8 ? p[at + k] : (k % 2 ? p[at + k / 2] & 15 : p[at + k / 2] >> 4));
                at += bytes + (bytes & 1);
            }
        }
        return true;
    }
    const uint64_t stride = ((uint64_t{w} * bits + 31) / 32) * 4;
    if (offset + stride * h > b.size()) return (error = "the pixels run past the end"), false;
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t* src = p + offset + stride * row;
        // Stored rows run bottom first unless the height is negative.
        const uint32_t y = top_down ? h - 1 - row : row;
        uint8_t* dst = &out.pixels[size_t{y} * w];
        for (uint32_t x = 0; x < w; ++x) {
            if (bits <= 8) {
                const uint32_t bit = x * bits;
                dst[x] = colour_index((src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
            } else if (bits == 24) {
                const uint8_t* q = src + x * 3;
                dst[x] = index_of(q[2], q[1], q[0], 255);
            } else {
                const uint32_t v = bits == 16 ? load_u16(src + x * 2) : load_u32(src + x * 4);
                dst[x] =
                    index_of(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]), 255);
            }
        }
    }
    return true;
}

}  // namespace

bool load_image_file(const std::string& path, IndexedImage& out, std::string& error) {
    std::string bytes;
    return read_file(path, bytes, error) && parse_image_bytes(bytes, out, error);
}

bool parse_image_bytes(const std::string& bytes, IndexedImage& out, std::string& error) {
    ensure_palette_tables();
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return load_png(bytes, out, error);
    if (bytes.compare(0, 2, "BM") == 0) return load_bmp(bytes, out, error);
    error = "neither a PNG nor a BMP file";
    return false;
}

std::string indexed_png_bytes(const IndexedImage& image) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep>* rows = new std::vector<png_bytep>(image.height);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, png_write_bytes, png_flush);
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[kPaletteSize];
        for (int i = 0; i < kPaletteSize; ++i)
            colours[i] = {kPalette[i].red, kPalette[i].green, kPalette[i].blue};
        png_set_PLTE(png, info, colours, kPaletteSize);
        png_byte alpha[1] = {0};  // index 0 shows as transparent in viewers
        png_set_tRNS(png, info, alpha, 1, nullptr);
        for (uint32_t y = 0; y < image.height; ++y)
            (*rows)[y] =
                const_cast<png_bytep>(&image.pixels[size_t{image.height - 1 - y} * image.width]);
        png_write_info(png, info);
        png_write_image(png, rows->data());
        png_write_end(png, nullptr);
    } else {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    delete rows;
    return out;
}

bool save_indexed_png(const std::string& path, const IndexedImage& image, std::string& error) {
    if (image.width == 0 || image.height == 0) return (error = "an image without pixels"), false;
    const std::string bytes = indexed_png_bytes(image);
    if (bytes.empty()) return (error = "the PNG encoder failed"), false;
    return write_file(path, bytes, error);
}

// ---- WAV -----------------------------------------------------------------

bool parse_wav(const std::string& b, SoundModel& out, std::string& error) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.data());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return (error = "not a WAV file"), false;
    size_t at = 12;
    std::string fmt, data;
    bool have_fmt = false, have_data = false;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = load_u32(p + at + 4);
        if (size > b.size() - at - 8)
            return (error = "the chunk " + id + " runs past the end"), false;
        if (id == "fmt " && !have_fmt) fmt = b.substr(at + 8, size), have_fmt = true;
        if (id == "data" && !have_data) data = b.substr(at + 8, size), have_data = true;
        at += 8 + size + (size & 1);
    }
    if (!have_fmt || fmt.size() < 16) return (error = "no format chunk"), false;
    if (!have_data) return (error = "no data chunk"), false;
    const auto* f = reinterpret_cast<const uint8_t*>(fmt.data());
    out.format_tag = load_u16(f);
    const uint16_t channels = load_u16(f + 2);
    const uint16_t bits = load_u16(f + 14);
    if (channels > 255 || bits > 255)
        return (error = "more channels or bits than a sound holds"), false;
    out.channels = static_cast<uint8_t>(channels);
    out.rate = load_u32(f + 4);
    out.bits = static_cast<uint8_t>(bits);
    if (out.format_tag == 1) {
        out.data = data;
    } else {
        // A compressed format: the full descriptor (18 bytes and its extra
        // bytes), then the stream.
        std::string descriptor = fmt;
        if (descriptor.size() < 18) descriptor.resize(18, '\0');
        const size_t extra = load_u16(reinterpret_cast<const uint8_t*>(descriptor.data()) + 16);
        if (descriptor.size() < 18 + extra)
            return (error = "a format descriptor shorter than its extra bytes"), false;
        descriptor.resize(18 + extra);
        out.data = descriptor + data;
    }
    return true;
}

std::string wav_bytes(const SoundModel& s) {
    std::string fmt, data;
    if (s.format_tag == 1 || s.data.size() < 18) {
        put_u16(fmt, s.format_tag);
        put_u16(fmt, s.channels);
        put_u32(fmt, s.rate);
        const uint32_t align = s.channels * ((s.bits + 7u) / 8u);
        put_u32(fmt, s.rate * align);
        put_u16(fmt, static_cast<uint16_t>(align));
        put_u16(fmt, s.bits);
        data = s.data;
    } else {
        const size_t extra = load_u16(reinterpret_cast<const uint8_t*>(s.data.data()) + 16);
        const size_t head = std::min(s.data.size(), 18 + extra);
        fmt = s.data.substr(0, head);
        data = s.data.substr(head);
    }
    std::string out = "RIFF";
    put_u32(out, static_cast<uint32_t>(4 + 8 + fmt.size() + (fmt.size() & 1) + 8 + data.size() +
                                       (data.size() & 1)));
    out += "WAVEfmt ";
    put_u32(out, static_cast<uint32_t>(fmt.size()));
    out += fmt;
    if (fmt.size() & 1) out.push_back('\0');
    out += "data";
    put_u32(out, static_cast<uint32_t>(data.size()));
    out += data;
    if (data.size() & 1) out.push_back('\0');
    return out;
}

bool load_wav(const std::string& path, SoundModel& out, std::string& error) {
    std::string bytes;
    return read_file(path, bytes, error) && parse_wav(bytes, out, error);
}

bool save_wav(const std::string& path, const SoundModel& sound, std::string& error) {
    return write_file(path, wav_bytes(sound), error);
}

}  // namespace kv
