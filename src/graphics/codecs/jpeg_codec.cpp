// JPEG images through libjpeg's classic interface, reading from a picture
// source with a source manager of our own and failing the read, never the
// process, on a decoding error. This is the module kovra-jpeg.so.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "graphics/codecs/image_modules.h"

namespace kv {

namespace {

constexpr size_t kSourceBuffer = 4096;

struct Decode {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_source_mgr source_manager;
    std::jmp_buf failed;
    PictureSource* source = nullptr;
    int32_t max_side = 0;
    int64_t max_pixels = 0;
    int64_t fetched = 0;  // bytes taken from the source, to put the position behind the image
    JOCTET buffer[kSourceBuffer];
    std::vector<uint8_t> rows;
};

Decode& decode_of(j_decompress_ptr info) {
    return *reinterpret_cast<Decode*>(reinterpret_cast<char*>(info) - offsetof(Decode, info));
}

void fail(j_common_ptr info) {
    std::longjmp(decode_of(reinterpret_cast<j_decompress_ptr>(info)).failed, 1);
}
void quiet(j_common_ptr) {}

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr info) {
    Decode& d = decode_of(info);
    size_t n = d.source->read(d.buffer, kSourceBuffer);
    d.fetched += static_cast<int64_t>(n);
    if (n == 0) {  // the data end early: a made-up end-of-image marker
        d.buffer[0] = 0xFF;
        d.buffer[1] = JPEG_EOI;
        n = 2;
    }
    d.source_manager.next_input_byte = d.buffer;
    d.source_manager.bytes_in_buffer = n;
    return TRUE;
}

void skip_input_data(j_decompress_ptr info, long count) {
    jpeg_source_mgr& s = decode_of(info).source_manager;
    while (count > static_cast<long>(s.bytes_in_buffer)) {
        count -= static_cast<long>(s.bytes_in_buffer);
        fill_input_buffer(info);
    }
    if (count > 0) {
        s.next_input_byte += count;
        s.bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void term_source(j_decompress_ptr) {}

// The image in `d.rows`, bottom row first, 3 bytes (blue, green, red) or one
// grey byte per pixel; false on any decoding error.
bool decode(Decode& d) {
    jpeg_decompress_struct& info = d.info;
    if (setjmp(d.failed)) return false;
    jpeg_read_header(&info, TRUE);
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
#ifdef JCS_EXTENSIONS
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;  // the bitmap order
#else
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
#endif
    info.dct_method = JDCT_FLOAT;
    info.quantize_colors = FALSE;
    if (info.image_width < 1 || info.image_width > uint32_t(d.max_side) ||
        info.image_height < 1 || info.image_height > uint32_t(d.max_side) ||
        int64_t{info.image_width} * info.image_height > d.max_pixels)
        return false;
    jpeg_start_decompress(&info);
    const size_t width = info.output_width, height = info.output_height;
    const size_t bytes = grey ? 1 : 3;
    if (info.output_components != int(bytes)) return false;
    d.rows.resize(width * height * bytes);
    while (info.output_scanline < height) {
        JSAMPROW row = d.rows.data() + (height - 1 - info.output_scanline) * width * bytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
#ifndef JCS_EXTENSIONS
    if (!grey)  // red, green, blue as decoded; the bitmap order is blue, green, red
        for (size_t i = 0; i < d.rows.size(); i += 3)
            std::swap(d.rows[i], d.rows[i + 2]);
#endif
    return true;
}

bool read(PictureSource& source, int32_t max_side, int64_t max_pixels, DecodedJpeg& out) {
    auto d = std::make_unique<Decode>();
    const int64_t start = source.position();
    d->source = &source;
    d->max_side = max_side;
    d->max_pixels = max_pixels;
    d->info.err = jpeg_std_error(&d->errors);
    d->errors.error_exit = fail;
    d->errors.output_message = quiet;
    jpeg_create_decompress(&d->info);
    d->source_manager.init_source = init_source;
    d->source_manager.fill_input_buffer = fill_input_buffer;
    d->source_manager.skip_input_data = skip_input_data;
    d->source_manager.resync_to_restart = jpeg_resync_to_restart;
    d->source_manager.term_source = term_source;
    d->source_manager.next_input_byte = nullptr;
    d->source_manager.bytes_in_buffer = 0;
    d->info.src = &d->source_manager;

    const bool ok = decode(*d);
    const bool grey = d->info.out_color_space == JCS_GRAYSCALE;
    const auto width = static_cast<int32_t>(d->info.output_width);
    const auto height = static_cast<int32_t>(d->info.output_height);
    // What libjpeg has not consumed of the last buffer lies behind the image.
    const int64_t end =
        start + d->fetched -
        static_cast<int64_t>(std::min<int64_t>(d->fetched, d->source_manager.bytes_in_buffer));
    jpeg_destroy_decompress(&d->info);
    if (!ok) return false;
    source.seek(end);
    out.width = width;
    out.height = height;
    out.grey = grey;
    out.rows = std::move(d->rows);
    return true;
}


constexpr JpegModule kModule{read};

}  // namespace

}  // namespace kv

extern "C" const kv::JpegModule* kovra_jpeg_module(uint32_t version) {
    return version == kv::kImageModuleVersion ? &kv::kModule : nullptr;
}
