// PNG files through libpng: decoding into palette indexes or RGBA, and
// encoding rows of palette indexes. This is the module kovra-png.so.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/codecs/image_modules.h"

namespace kv {

namespace {

// libpng reports errors by longjmp: objects that live across the jump are
// made before setjmp and not changed after it, so nothing is left undone.

struct PngReadState {
    // The file stays the caller's; only `at` moves. It never passes bytes.size(), because
    // read_bytes checks before it advances, so the subtraction there cannot wrap around.
    std::string_view bytes;
    size_t at = 0;
};

// libpng expects exactly `n` bytes and has no notion of a short read. png_error does not return,
// so the copy below runs only when enough bytes remain.
void read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (n > s->bytes.size() - s->at) png_error(png, "the file ends early");
    std::memcpy(out, s->bytes.data() + s->at, n);
    s->at += n;
}

// libpng requires that this handler never returns. The message is copied into the caller's string
// first, then the jump lands at the setjmp in encode or decode_with_libpng.
void on_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

void write_bytes(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// The output is a string in memory, so nothing needs flushing. The function must still be passed:
// given null, libpng would use its own flush for stdio files.
void flush(png_structp) {}

// Writes the frame into `out`; false when libpng reported an error.
bool encode(png_structp png, png_infop info, const PaletteFrameView& frame, size_t stride,
            const PngPaletteOptions& options, std::string& out) {
    png_color colours[256];
    for (size_t i = 0; i < options.colours.size(); ++i)
        colours[i] = {options.colours[i].red, options.colours[i].green, options.colours[i].blue};
    png_byte alpha[1] = {0};
    // One converted row, reused for the whole image and empty in palette mode. Made before setjmp
    // so that it is still freed when an error returns false.
    std::vector<png_byte> rgb(options.true_colour ? size_t{frame.width} * 3 : 0);
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, write_bytes, flush);
    png_set_IHDR(png, info, frame.width, frame.height, 8,
                 options.true_colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!options.true_colour) {
        png_set_PLTE(png, info, colours, static_cast<int>(options.colours.size()));
        // A single alpha entry of 0 makes index 0 fully transparent; palette entries without one
        // count as opaque.
        if (options.transparent_first) png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    for (uint32_t y = 0; y < frame.height; ++y) {
        // The PNG is written top row first. With 3 rows stored bottom first, y = 0 takes row 2 and
        // y = 2 takes row 0.
        const uint32_t row = frame.bottom_row_first ? frame.height - 1 - y : y;
        const uint8_t* indexes = frame.pixels.data() + size_t{row} * stride;
        if (!options.true_colour) {
            png_write_row(png, indexes);
            continue;
        }
        for (uint32_t x = 0; x < frame.width; ++x) {
            // An index past the palette takes colour 0: with 16 colours, index 20 is written as
            // colour 0.
            const png_color& c = colours[indexes[x] < options.colours.size() ? indexes[x] : 0];
            rgb[x * 3] = c.red;
            rgb[x * 3 + 1] = c.green;
            rgb[x * 3 + 2] = c.blue;
        }
        png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    return true;
}


// libpng reports its errors into `error` through a jump (on_error).
bool decode_with_libpng(std::string_view bytes, DecodedPng& d, std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    if (!png) return (error = "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    PngReadState state{bytes, 0};
    // The row pointers, on the heap: the object lives across the jump (see above).
    auto rows_of = std::make_unique<std::vector<png_bytep>>();
    std::vector<png_bytep>& rows = *rows_of;
    bool ok = false;
    // An error in any libpng call below comes back here with a nonzero value, skips both branches
    // and reaches the cleanup with `ok` still false.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &state, read_bytes);
        png_read_info(png, info);
        d.width = png_get_image_width(png, info);
        d.height = png_get_image_height(png, info);
        // Multiplied in 64 bits so that large sides cannot wrap. 16384 x 16384 is exactly the
        // limit and passes; one more column fails.
        if (uint64_t{d.width} * d.height > (uint64_t{1} << 28))
            png_error(png, "the image is too large");
        const int type = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        d.indexed = type == PNG_COLOR_TYPE_PALETTE;
        if (d.indexed) {
            png_colorp colours = nullptr;
            int n = 0;
            // The palette and alpha arrays belong to libpng and go away with its structures, so
            // both are copied out.
            if (png_get_PLTE(png, info, &colours, &n))
                for (int i = 0; i < n; ++i)
                    d.plte.push_back({colours[i].red, colours[i].green, colours[i].blue});
            png_bytep alpha = nullptr;
            int na = 0;
            if (png_get_tRNS(png, info, &alpha, &na, nullptr)) d.trns.assign(alpha, alpha + na);
            // Gives each 1, 2 or 4-bit index a byte of its own, with its value unchanged.
            if (depth < 8) png_set_packing(png);
        } else {
            if (depth == 16) png_set_strip_16(png);
            if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
                png_set_gray_to_rgb(png);
            if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
            // Unlike packing, this scales the samples to the full range: a 2-bit grey of 1 becomes
            // 85, and 3 becomes 255.
            if (depth < 8 && type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
            // Adds an opaque fourth byte only to pixels that have no alpha by now, so every image
            // that is not indexed ends up as RGBA.
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        }
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        // Valid only after the update above, which counts in the conversions: an RGB row 100
        // pixels wide is now 400 bytes, not 300.
        const size_t stride = png_get_rowbytes(png, info);
        d.data.assign(stride * d.height, 0);
        rows.resize(d.height);
        for (uint32_t y = 0; y < d.height; ++y)
            rows[y] = d.data.data() + y * stride;
        png_read_image(png, rows.data());
        // Reads on to the end of the file, so one cut off after its pixels still fails.
        png_read_end(png, nullptr);
        // Set after the last call that can jump, so the jump never finds it changed.
        ok = true;
    } else if (!info) {
        error = "out of memory";
    }
    // Reached on success and failure alike, also when `info` was never made.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}

// Writes the frame as a PNG file; false with `error` when libpng fails.
bool write_with_libpng(const PaletteFrameView& frame, size_t stride,
                       const PngPaletteOptions& options, std::string& out, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    if (!png) return (error = "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    if (!info) error = "out of memory";
    const bool ok = info && encode(png, info, frame, stride, options, out);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

// On failure `d` may already hold the size, the palette or some of the rows.
Result<void> decode(std::string_view bytes, DecodedPng& d) {
    std::string error;
    if (!decode_with_libpng(bytes, d, error)) return failure(error);
    return {};
}

// The file is built whole in memory; what was written before an error is dropped.
Result<std::string> write(const PaletteFrameView& frame, size_t stride,
                          const PngPaletteOptions& options) {
    std::string out, error;
    if (!write_with_libpng(frame, stride, options, out, error)) return failure(error);
    return out;
}

constexpr PngModule kModule{decode, write};

}  // namespace

}  // namespace kv

extern "C" const kv::PngModule* kovra_png_module(uint32_t version) {
    return version == kv::kImageModuleVersion ? &kv::kModule : nullptr;
}
