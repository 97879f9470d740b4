// Pictures: the smooth resize, the JPEG reader and the flood fill, beside
// the peers they are measured against.
//
//   build/bench/bench_pictures                     Google Benchmark figures:
//       the fill of the whole 1280 x 960 area beside a memset of its bytes,
//       and (with KOVRA_BENCH_PICTURE and KOVRA_BENCH_JPEG set) the resize and
//       the JPEG read in process.
//   build/bench/bench_pictures resize IN.bmp W H   one smooth resize (for
//   build/bench/bench_pictures jpeg IN.jpg         whole-process comparisons)
//
// bench/compare_pictures.sh runs the whole-process comparisons with
// ImageMagick (Mitchell filter) and djpeg on the same files.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/background_transform.h"
#include "graphics/bitmap_file.h"
#include "graphics/colour_table_resource.h"
#include "graphics/drawing.h"
#include "graphics/palette.h"
#include "graphics/picture_file.h"
#include "library/file_state.h"

namespace {

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

kv::Background picture_of(const std::string& bytes) {
    kv::MemoryPictureSource source({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    kv::Result<kv::Background> b = kv::read_picture(source);
    if (!b) {
        std::fprintf(stderr, "bench_pictures: %s\n", b.error().c_str());
        std::exit(1);
    }
    return *b;
}

// --- the fill beside a memset of the same bytes ---------------------------------

void BM_FloodFillWholeArea(benchmark::State& state) {
    kv::ensure_palette_tables();
    std::vector<uint8_t> layer(1280 * 960, 212);
    const kv::Canvas area{layer.data(), 1280, 960, nullptr, nullptr};
    uint8_t colour = 2;
    for (auto _ : state) {
        kv::flood_fill(area, 640, 480, colour);
        colour = colour == 2 ? 3 : 2;
        benchmark::DoNotOptimize(layer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1280 * 960);
}
BENCHMARK(BM_FloodFillWholeArea);

void BM_MemsetOfTheArea(benchmark::State& state) {
    std::vector<uint8_t> layer(1280 * 960, 212);
    uint8_t colour = 2;
    for (auto _ : state) {
        std::memset(layer.data(), colour, layer.size());
        colour = colour == 2 ? 3 : 2;
        benchmark::DoNotOptimize(layer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1280 * 960);
}
BENCHMARK(BM_MemsetOfTheArea);

// --- in process: the resize and the JPEG read ----------------------------------

void BM_SmoothResizeUpAndBack(benchmark::State& state) {
    const char* path = std::getenv("KOVRA_BENCH_PICTURE");
    if (!path) {
        state.SkipWithError("KOVRA_BENCH_PICTURE names no 640 x 480 picture");
        return;
    }
    kv::ensure_palette_tables();
    const kv::Background picture = picture_of(slurp(path));
    for (auto _ : state) {
        const kv::Background big = kv::resize_background(picture, 1280, 960, true, true);
        const kv::Background back =
            kv::resize_background(big, picture->width, picture->height, true, true);
        benchmark::DoNotOptimize(back->data);
    }
}
BENCHMARK(BM_SmoothResizeUpAndBack)->Unit(benchmark::kMillisecond);

void BM_JpegThroughTheReadFile(benchmark::State& state) {
    const char* path = std::getenv("KOVRA_BENCH_JPEG");
    if (!path) {
        state.SkipWithError("KOVRA_BENCH_JPEG names no JPEG file");
        return;
    }
    kv::ensure_palette_tables();
    kv::FileState files;
    files.set_read_name(path);
    for (auto _ : state) {
        files.set_read_offset(0);
        const kv::Background b = kv::read_picture_file(files);
        benchmark::DoNotOptimize(b->data);
    }
}
BENCHMARK(BM_JpegThroughTheReadFile)->Unit(benchmark::kMillisecond);

// The peer in the same process: what djpeg does with the file by default
// (the integer inverse transform, colour output into memory), without the
// conversion to the palette.
void BM_LibjpegDecodeAlone(benchmark::State& state) {
    const char* path = std::getenv("KOVRA_BENCH_JPEG");
    if (!path) {
        state.SkipWithError("KOVRA_BENCH_JPEG names no JPEG file");
        return;
    }
    const std::string bytes = slurp(path);
    std::vector<uint8_t> rows;
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        const size_t stride = size_t(info.output_width) * info.output_components;
        rows.resize(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rows.data() + info.output_scanline * stride;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_LibjpegDecodeAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!kv::register_colour_table_resource()) return 1;  // as kovra itself starts
    if (argc == 5 && std::strcmp(argv[1], "resize") == 0) {
        kv::ensure_palette_tables();
        const kv::Background picture = picture_of(slurp(argv[2]));
        const kv::Background out =
            kv::resize_background(picture, std::atoi(argv[3]), std::atoi(argv[4]), true, true);
        const std::string file = kv::encode_bitmap_file(out);
        std::fwrite(file.data(), 1, file.size(), stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "jpeg") == 0) {
        kv::ensure_palette_tables();
        kv::FileState files;
        files.set_read_name(argv[2]);
        const kv::Background b = kv::read_picture_file(files);
        return files.error() || b->width < 2 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
