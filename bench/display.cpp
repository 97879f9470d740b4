// Composing and presenting the graphic area: a 40 x 30-tile area (1280 x 960
// pixels) redrawn with every tile dirty and with 5 % of them dirty, its tiles
// opaque or with transparent and shadow pixels, presented to the headless
// display (which copies the frame like a window's backing store). Beside it,
// the peer: one memcpy of the frame's bytes, the least a full frame costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/graphic_area.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"
#include "tile_scene.h"

namespace {

constexpr int32_t kTilesX = 40, kTilesY = 30;
constexpr size_t kFrameBytes = size_t{kTilesX} * kTilesY * 32 * 32;

// The area over a main map of distinct tiles (bench/tile_scene.h).
void make_area(bool masked) {
    kv::ensure_palette_tables();
    kv::stop_graphic_area();
    kv::map_table().clear();
    kv::map_table().append(bench::distinct_tiles(kTilesX, kTilesY, masked));
    kv::start_graphic_area();
    kv::GraphicArea& a = kv::graphic_area();
    for (size_t i = 0; i < a.background.size(); ++i)
        a.background[i] = static_cast<uint8_t>(2 + i % 211);
    kv::mark_all_tiles();
    kv::redraw();
    kv::redraw();
}

// 5 % of the tiles: every twentieth tile, spread over the area (so the update
// rectangle is the whole area), or one block of 10 x 6 tiles (what a few
// moving sprites change), moved on every round.
void mark_five_percent(int32_t round, bool spread) {
    if (spread) {
        for (int32_t t = round % 20; t < kTilesX * kTilesY; t += 20)
            kv::mark_pixels((t % kTilesX) * 32, (t / kTilesX) * 32, (t % kTilesX) * 32,
                            (t / kTilesX) * 32);
        return;
    }
    const int32_t x = (round * 7) % (kTilesX - 10) * 32, y = (round * 3) % (kTilesY - 6) * 32;
    kv::mark_pixels(x, y, x + 10 * 32 - 1, y + 6 * 32 - 1);
}

void BM_Redraw(benchmark::State& state) {
    const bool masked = state.range(0) != 0;
    const int64_t dirty = state.range(1);  // 0: all, 1: 5 % spread, 2: 5 % in one block
    const bool all = dirty == 0;
    make_area(masked);
    int32_t round = 0;
    for (auto _ : state) {
        if (all)
            kv::mark_all_tiles();
        else
            mark_five_percent(round++, dirty == 1);
        kv::redraw();
        benchmark::ClobberMemory();
    }
    static const char* const kDirty[] = {", all dirty", ", 5% spread", ", 5% in a block"};
    state.SetLabel(std::string(masked ? "masked" : "opaque") + kDirty[dirty]);
    kv::stop_graphic_area();
    kv::map_table().clear();
}
BENCHMARK(BM_Redraw)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"masked", "dirty"})
    ->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> from(kFrameBytes, 7), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
