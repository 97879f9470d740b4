// Start-up's cost of the colour lookup table: unpacking the packed resource
// into the 256 KB table, and building every palette table from it; beside
// them, making the table by the nearest-colour rule instead (what the build
// does once) and the nearest-index lookup that every true colour goes through.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "graphics/colour_lookup.h"
#include "graphics/colour_table_resource.h"
#include "graphics/error_diffusion.h"
#include "graphics/palette.h"
#include "graphics/table_packing.h"
#include "process/resources.h"

namespace {

void BM_UnpackColourTable(benchmark::State& state) {
    // Allocated once, ahead of the loop, so the timing covers the unpacking and no allocation.
    std::vector<uint8_t> table(kv::kColourLookupSize);
    for (auto _ : state) {
        const kv::UnpackResult r = kv::unpack_table(kv::built_colour_table(), table);
        // Keeping the result and clobbering memory stops the compiler from dropping table writes
        // that nothing here reads.
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.counters["packed_bytes"] = static_cast<double>(kv::built_colour_table().size());
    // The rate counts bytes of the unpacked table, not of the packed input, which has its own
    // counter.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.size()));
}
BENCHMARK(BM_UnpackColourTable)->Unit(benchmark::kMicrosecond);

void BM_BuildPaletteTables(benchmark::State& state) {
    // The palette tables are built from this resource, so it is registered first, outside the
    // timing; on failure the benchmark is skipped.
    if (!kv::register_colour_table_resource()) return state.SkipWithError("no colour table");
    for (auto _ : state) {
        kv::build_palette_tables();
        kv::build_shadow_table();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildPaletteTables)->Unit(benchmark::kMicrosecond);

void BM_ComputeColourTableByRule(benchmark::State& state) {
    std::vector<uint8_t> table(kv::kColourLookupSize);
    for (auto _ : state) {
        // The span has a fixed extent, so the vector must hold exactly kColourLookupSize bytes.
        kv::compute_colour_lookup_table(std::span<uint8_t, kv::kColourLookupSize>(table));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeColourTableByRule)->Unit(benchmark::kMillisecond);

void BM_DiffuseTrueColour640x480(benchmark::State& state) {
    // Called before the loop so that setting up the tables is not timed.
    kv::ensure_palette_tables();
    const int w = 640, h = 480;
    std::vector<uint8_t> pixels(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(std::size_t(y) * w + x) * 3];
            // Smooth gradients, so neighbouring pixels differ slightly: x = 320 gives 320 * 255 /
            // 640 = 127, and the last column, 639, gives 254.
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x + y) * 255 / (w + h));
        }
    std::vector<uint8_t> indexes(std::size_t(w) * h);
    for (auto _ : state) {
        // Rows are packed without padding, so the stride is w * 3 = 1920 bytes; the output takes
        // one byte per pixel.
        kv::true_colour_to_indexes(pixels.data(), w, h, w * 3, kv::TrueColourLayout::kBgr24,
                                   indexes.data());
        benchmark::ClobberMemory();
    }
    // An item is one pixel, 307200 per iteration; the 64-bit iteration count comes first, which
    // keeps the product from overflowing int.
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_DiffuseTrueColour640x480)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
