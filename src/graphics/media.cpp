/*
 * Makes, copies and frees the counted records behind the picture, background, map and sprite
 * handles. Pictures and backgrounds can start as a compressed block, which is decoded in place
 * when their pixels are first asked for; a clone gets decoded pixels of its own at once. Maps and
 * sprites hold arrays of cells or backgrounds that are constructed and destroyed one by one in raw
 * memory. Each record type has a static empty record, while the others come from memory::allocate
 * and go back through destroy.
 */
#include "graphics/media.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "graphics/codec.h"
#include "platform/bytes.h"
#include "process/memory.h"
#include "process/tick_length.h"

namespace kv {

namespace {

constexpr int32_t kUsualDelay = kTickMs;  // one tick
constexpr int32_t kUsualLevel = 1000;
constexpr double kUsualStep = 8.0;

template <class R>
R* allocate_record() {
    // No constructor runs on this memory, so a caller must assign the whole record before it is
    // used or adopted by a handle.
    return static_cast<R*>(memory::allocate(sizeof(R)));
}

uint8_t* allocate_pixels(int64_t n) {
    return static_cast<uint8_t*>(memory::allocate(static_cast<size_t>(n)));
}

uint16_t side(int32_t n) {
    return static_cast<uint16_t>(std::clamp(n, 1, kMaxBackgroundSide));
}

// Decodes a compressed block (u32 length, stream) into n fresh pixels; what
// a damaged or short stream does not reach stays transparent. The record that
// holds the block is left as it is, so a copy can decode without changing it.
uint8_t* decode_block(const uint8_t* block, int32_t width, int32_t n) {
    uint8_t* out = allocate_pixels(n);
    // Cleared before decoding, because the decoder's result is not looked at and a stream that
    // stops early leaves the rest as set here.
    std::memset(out, 0, static_cast<size_t>(n));
    const uint32_t length = load_u32(block);
    std::span<const uint8_t> stream(block + 4, length);
    codec::decode(stream, {out, static_cast<size_t>(n)}, static_cast<size_t>(n),
                  static_cast<size_t>(width));
    return out;
}

}  // namespace

// --- picture ------------------------------------------------------------------

PictureRecord* PictureRecord::empty() {
    static uint8_t blank[kTilePixels];
    // The count of 1 is the static record's own: as long as handles add and drop references in
    // pairs it does not reach zero, and destroy, which would free static storage, is not called
    // for it.
    static PictureRecord record{1, kStateDecoded, nullptr, blank, nullptr};
    return &record;
}

void drop_cache(PictureRecord* r) {
    // The field is cleared before the release, so the record does not point at a cache it no
    // longer holds.
    if (r->cache) std::exchange(r->cache, nullptr)->release();
}

void PictureRecord::destroy(PictureRecord* r) {
    drop_cache(r);
    memory::free(r->data);
    memory::free(r);
}

PictureRecord* PictureRecord::clone(const PictureRecord* r) {
    PictureRecord* copy = allocate_record<PictureRecord>();
    uint8_t* data = nullptr;
    // Either branch gives the copy separate pixels in the decoded state. The cache is not carried
    // over, since the copy is usually made to be changed.
    if (r->state == kStateCompressed) {
        data = decode_block(r->block, kTileSize, kTilePixels);
    } else {
        data = allocate_pixels(kTilePixels);
        std::memcpy(data, r->data, kTilePixels);
    }
    *copy = {1, kStateDecoded, nullptr, data, nullptr};
    return copy;
}

Picture new_picture() {
    PictureRecord* r = allocate_record<PictureRecord>();
    *r = {1, kStateDecoded, nullptr, allocate_pixels(kTilePixels), nullptr};
    // The pixels are not filled here; they hold whatever memory::allocate hands out.
    return Picture::adopt(r);
}

Picture image_picture(const uint8_t* block) {
    // The record only points at the block and destroy does not free it, so the block must stay in
    // place until the pixels have been decoded.
    PictureRecord* r = allocate_record<PictureRecord>();
    *r = {kImageMark + 1, kStateCompressed, nullptr, nullptr, block};
    return Picture::adopt(r);
}

void ensure_decoded(PictureRecord* r) {
    if (r->state != kStateCompressed) return;
    // Decoding happens inside the shared record, so every handle to it sees the pixels and the
    // work is done once.
    r->data = decode_block(std::exchange(r->block, nullptr), kTileSize, kTilePixels);
    // Subtracting the mark keeps the references held at this moment: kImageMark + 3 becomes 3.
    // Setting the count to 1 would lose two of them.
    r->count -= kImageMark;
    r->state = kStateDecoded;
}

std::span<uint8_t> pixels(const Picture& p) {
    ensure_decoded(p.get());
    return {p->data, static_cast<size_t>(kTilePixels)};
}

std::span<uint8_t> writable_pixels(Picture& p) {
    // The order matters: first a record of the handle's own, so other holders keep their pixels,
    // then decoded data, then the cache dropped because the pixels are about to change. Writing
    // through an old span does not drop a cache made later, so ask for the span again before each
    // change.
    PictureRecord* r = p.make_unique();
    ensure_decoded(r);
    drop_cache(r);
    return {r->data, static_cast<size_t>(kTilePixels)};
}

// --- background ---------------------------------------------------------------

BackgroundRecord* BackgroundRecord::empty() {
    static uint8_t blank[kTilePixels];
    static BackgroundRecord record{1, kStateDecoded, kTileSize, kTileSize, blank, nullptr};
    return &record;
}

void BackgroundRecord::destroy(BackgroundRecord* r) {
    memory::free(r->data);
    memory::free(r);
}

BackgroundRecord* BackgroundRecord::clone(const BackgroundRecord* r) {
    BackgroundRecord* copy = allocate_record<BackgroundRecord>();
    const int32_t n = r->pixel_count();
    uint8_t* data = nullptr;
    if (r->state == kStateCompressed) {
        data = decode_block(r->block, r->width, n);
    } else {
        data = allocate_pixels(n);
        std::memcpy(data, r->data, static_cast<size_t>(n));
    }
    *copy = {1, kStateDecoded, r->width, r->height, data, nullptr};
    return copy;
}

Background new_background(int32_t width, int32_t height) {
    BackgroundRecord* r = allocate_record<BackgroundRecord>();
    *r = {1, kStateDecoded, side(width), side(height), nullptr, nullptr};
    // The size is taken from the record after its sides are set, so it follows the clamped values:
    // a width of 0 counts as 1, not as an empty buffer.
    r->data = allocate_pixels(r->pixel_count());
    return Background::adopt(r);
}

Background image_background(int32_t width, int32_t height, const uint8_t* block) {
    BackgroundRecord* r = allocate_record<BackgroundRecord>();
    *r = {kImageMark + 1, kStateCompressed, side(width), side(height), nullptr, block};
    return Background::adopt(r);
}

void ensure_decoded(BackgroundRecord* r) {
    if (r->state != kStateCompressed) return;
    r->data = decode_block(std::exchange(r->block, nullptr), r->width, r->pixel_count());
    r->count -= kImageMark;
    r->state = kStateDecoded;
}

std::span<uint8_t> pixels(const Background& b) {
    ensure_decoded(b.get());
    return {b->data, static_cast<size_t>(b->pixel_count())};
}

// --- map ------------------------------------------------------------------------

namespace {

// Returns cells that are still raw memory; the caller must construct each one before the record
// can be destroyed. Sides below 1 become 1, so a map has at least one cell. The count is 64 bits
// wide, as 50000 x 50000 would overflow 32.
MapRecord* allocate_map(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    MapRecord* r = allocate_record<MapRecord>();
    const int64_t n = int64_t{width} * height;
    *r = {1, width, height, static_cast<MapCell*>(memory::allocate(sizeof(MapCell) * n))};
    return r;
}

}  // namespace

MapRecord* MapRecord::empty() {
    static MapCell cell;
    static MapRecord record{1, 1, 1, &cell};
    return &record;
}

void MapRecord::destroy(MapRecord* r) {
    // The cells were built with placement new and memory::free runs no destructors, so each is
    // ended by hand before its memory goes.
    for (int64_t i = 0, n = int64_t{r->width} * r->height; i < n; ++i)
        r->cells[i].~MapCell();
    memory::free(r->cells);
    memory::free(r);
}

MapRecord* MapRecord::clone(const MapRecord* r) {
    MapRecord* copy = allocate_map(r->width, r->height);
    // Copy construction, not assignment, because the target cells hold no valid old value that an
    // assignment could replace.
    for (int64_t i = 0, n = int64_t{r->width} * r->height; i < n; ++i)
        new (copy->cells + i) MapCell(r->cells[i]);
    return copy;
}

Map new_map(int32_t width, int32_t height) {
    MapRecord* r = allocate_map(width, height);
    // The count comes from the record, as allocate_map may have raised the sides: new_map(0, 5)
    // has 1 x 5 = 5 cells to construct.
    for (int64_t i = 0, n = int64_t{r->width} * r->height; i < n; ++i)
        new (r->cells + i) MapCell();
    return Map::adopt(r);
}

// --- sprite ---------------------------------------------------------------------

namespace {

// Like allocate_map, this leaves the array unconstructed: one Background for each phase of each
// direction, so 4 phases and 2 directions need 8.
SpriteRecord* allocate_sprite(int32_t phases, int32_t directions) {
    phases = std::max(phases, 1);
    directions = std::max(directions, 1);
    SpriteRecord* r = allocate_record<SpriteRecord>();
    const int64_t n = int64_t{phases} * directions;
    *r = {1,           phases,
          directions,  1,
          kUsualDelay, kUsualLevel,
          kUsualStep,  static_cast<Background*>(memory::allocate(sizeof(Background) * n))};
    return r;
}

}  // namespace

SpriteRecord* SpriteRecord::empty() {
    static Background picture;
    static SpriteRecord record{1, 1, 1, 1, kUsualDelay, kUsualLevel, kUsualStep, &picture};
    return &record;
}

void SpriteRecord::destroy(SpriteRecord* r) {
    for (int64_t i = 0, n = int64_t{r->phases} * r->directions; i < n; ++i)
        r->pictures[i].~Background();
    memory::free(r->pictures);
    memory::free(r);
}

SpriteRecord* SpriteRecord::clone(const SpriteRecord* r) {
    SpriteRecord* copy = allocate_sprite(r->phases, r->directions);
    // The new array is kept aside because copying the whole record overwrites the pointer and the
    // count. Without putting both back, two records would share one array and free it twice, and
    // the new array would be lost.
    Background* pictures = copy->pictures;
    *copy = *r;
    copy->count = 1;
    copy->pictures = pictures;
    for (int64_t i = 0, n = int64_t{r->phases} * r->directions; i < n; ++i)
        new (pictures + i) Background(r->pictures[i]);
    return copy;
}

SpriteLooks new_sprite_looks(int32_t phases, int32_t directions) {
    SpriteRecord* r = allocate_sprite(phases, directions);
    // Every slot needs a constructed handle, even before any picture is assigned, because destroy
    // runs the destructor of each.
    for (int64_t i = 0, n = int64_t{r->phases} * r->directions; i < n; ++i)
        new (r->pictures + i) Background();
    return SpriteLooks::adopt(r);
}

}  // namespace kv
