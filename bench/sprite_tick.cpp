// One timer tick of 256 walking sprites on a 40 x 30-tile area (1280 x 960
// pixels): the motion and animation step, then the redraw of what it marked.
// Beside it, the peer in the same run: a full-frame compose of the same area
// with the same sprites (every tile dirty). The sprites have transparent and
// shadow pixels and walk at 4 pixels a tick, cycling two walking phases; each
// picks a new target when it arrives. Sizes: 32 x 32 (the sprites cover about
// 21 % of the area) and 16 x 16 (about 5 %). `redraw`: 1 = a redraw after
// every tick (the most a tick can cost), 0 = the timer's own schedule (a
// redraw on every fourth tick, as in a run).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "graphics/graphic_area.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"
#include "graphics/sprite_motion.h"
#include "tile_scene.h"

namespace {

constexpr int32_t kTilesX = 40, kTilesY = 30;
constexpr int32_t kSprites = 256;
constexpr int32_t kFirst = 2;  // after the two figures

uint32_t next_random(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

double random_position(uint32_t& seed, int32_t tiles, int32_t side) {
    const uint32_t pixels = static_cast<uint32_t>(tiles * 32 - side);
    return static_cast<double>(next_random(seed) % pixels) / 32;
}

// Tiles of distinct colours with a transparent column and a shadow row each,
// and `kSprites` sprites of side x side pixels, shown at places of their own.
void make_scene(int32_t side, uint32_t& seed) {
    kv::ensure_palette_tables();
    kv::stop_graphic_area();
    kv::clear_sprite_lists();
    kv::map_table().clear();
    kv::sprite_table().clear();
    kv::map_table().append(bench::distinct_tiles(kTilesX, kTilesY, true));
    kv::start_graphic_area();

    kv::SpriteLooks looks = kv::new_sprite_looks(4, 1);
    kv::SpriteRecord* r = looks.make_unique();
    r->rest_phases = 2;
    for (int32_t phase = 0; phase < 4; ++phase) {
        kv::Background picture = kv::new_background(side, side);
        for (int32_t j = 0; j < side * side; ++j)
            picture->data[j] = static_cast<uint8_t>(j % side < 2 ? kv::kTransparentIndex
                                                    : j / side == 3 ? kv::kShadowIndex
                                                                    : 40 + phase);
        r->pictures[phase] = picture;
    }
    for (int32_t i = 0; i < kFirst + kSprites; ++i)
        kv::sprite_table().append();
    for (int32_t i = kFirst; i < kFirst + kSprites; ++i) {
        kv::sprite_set_looks(i, looks);
        kv::sprite_move_to(i, random_position(seed, kTilesX, side),
                           random_position(seed, kTilesY, side));
        kv::sprite_show(i, true);
    }
    kv::redraw();  // shows the window
    kv::redraw();
}

void walk_on(int32_t side, uint32_t& seed) {
    for (int32_t i = kFirst; i < kFirst + kSprites; ++i)
        if (!kv::sprite_table()[i].moving)
            kv::sprite_move_to(i, random_position(seed, kTilesX, side),
                               random_position(seed, kTilesY, side));
}

void finish() {
    kv::stop_graphic_area();
    kv::clear_sprite_lists();
    kv::map_table().clear();
    kv::sprite_table().clear();
}

std::string label(int32_t side) {
    return std::to_string(kSprites) + " sprites of " + std::to_string(side) + " x " +
           std::to_string(side);
}

void BM_SpriteTick(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    const bool redraw_every_tick = state.range(1) != 0;
    uint32_t seed = 1;
    make_scene(side, seed);
    walk_on(side, seed);
    int64_t dirty = 0;
    for (auto _ : state) {
        kv::sprite_tick();
        for (uint8_t d : kv::graphic_area().dirty)
            dirty += d != 0;
        if (redraw_every_tick)
            kv::redraw();
        else
            kv::redraw_tick();
        benchmark::ClobberMemory();
        state.PauseTiming();
        walk_on(side, seed);
        state.ResumeTiming();
    }
    state.counters["dirty_tiles"] = benchmark::Counter(static_cast<double>(dirty),
                                                       benchmark::Counter::kAvgIterations);
    state.SetLabel(label(side) + (redraw_every_tick ? ", redraw every tick" : ", timer's redraws"));
    finish();
}
BENCHMARK(BM_SpriteTick)
    ->ArgsProduct({{32, 16}, {1, 0}})
    ->ArgNames({"side", "redraw"})
    ->Unit(benchmark::kMicrosecond);

void BM_FullFrameCompose(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    uint32_t seed = 1;
    make_scene(side, seed);
    for (auto _ : state) {
        kv::mark_all_tiles();
        kv::redraw();
        benchmark::ClobberMemory();
    }
    state.SetLabel(label(side) + ", every tile dirty");
    finish();
}
BENCHMARK(BM_FullFrameCompose)->Arg(32)->Arg(16)->ArgName("side")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
