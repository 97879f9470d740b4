#pragma once
// The records of the graphic media types: `picture` (a 32 x 32 tile),
// `background` (a picture of any size), `map` (a grid of tiles) and `sprite`
// (the looks of a sprite: its phases and directions of pictures).
//
// Pixels are one byte each, a palette index (0 transparent, 1 shadow), stored
// bottom row first without padding. Pictures and backgrounds from the program
// image keep their compressed block in the image (state 4) until the first
// operation that reads or writes pixels calls ensure_decoded().
#include <cstdint>
#include <span>

#include "core/media_handle.h"

namespace kv {

constexpr int32_t kTileSize = 32;
constexpr int32_t kTilePixels = kTileSize * kTileSize;
constexpr int32_t kMaxBackgroundSide = 32768;

enum PixelState : int32_t {
    kStateOpaque = 0,       // decoded; drawn without transparent or shadow pixels
    kStateMasked = 1,       // decoded; has transparent or shadow pixels
    kStateTransparent = 2,  // decoded; entirely transparent
    kStateDecoded = 3,      // decoded; drawing kind not yet computed
    kStateCompressed = 4,   // data point at a compressed block in the image
};

struct PictureRecord {
    int32_t count;
    int32_t state;
    void* icon;     // cached system icon made from the tile, none at first
    void* cursor;   // cached mouse cursor, none at first
    uint8_t* data;  // 1024 pixels, or (state 4) the compressed block in the image

    static PictureRecord* empty();
    static void destroy(PictureRecord* r);
    static PictureRecord* clone(const PictureRecord* r);
};

struct BackgroundRecord {
    int32_t count;
    int32_t state;
    uint16_t width;  // pixels, 1 ... 32768
    uint16_t height;
    uint8_t* data;

    int32_t pixel_count() const { return int32_t{width} * height; }
    static BackgroundRecord* empty();
    static void destroy(BackgroundRecord* r);
    static BackgroundRecord* clone(const BackgroundRecord* r);
};

using Picture = MediaHandle<PictureRecord>;
using Background = MediaHandle<BackgroundRecord>;

struct MapCell {
    Picture picture;
    uint32_t parameter = 0;
};

struct MapRecord {
    int32_t count;
    int32_t width;
    int32_t height;
    MapCell* cells;  // width x height, bottom row first

    static MapRecord* empty();
    static void destroy(MapRecord* r);
    static MapRecord* clone(const MapRecord* r);
};

struct SpriteRecord {
    int32_t count;
    int32_t phases;
    int32_t directions;
    int32_t rest_phases;
    int32_t delay;         // milliseconds per animation step
    int32_t level;         // drawing level
    double step;           // steps per tile of movement; 0 moves at once
    Background* pictures;  // directions x phases, index = direction * phases + phase

    static SpriteRecord* empty();
    static void destroy(SpriteRecord* r);
    static SpriteRecord* clone(const SpriteRecord* r);
};

using Map = MediaHandle<MapRecord>;
using SpriteLooks = MediaHandle<SpriteRecord>;

// --- making records --------------------------------------------------------

// A fresh picture (count 1, state 3); its pixels are not cleared.
Picture new_picture();
// A fresh background of width x height (each below 1 becomes 1).
Background new_background(int32_t width, int32_t height);
// A fresh map whose cells all hold the empty picture with parameter 0.
Map new_map(int32_t width, int32_t height);
// A fresh sprite value with the given counts (each below 1 becomes 1) whose
// pictures are all the empty background, and the usual delay, level and step.
SpriteLooks new_sprite_looks(int32_t phases, int32_t directions);

// Records whose compressed block (a u32 length and the stream) lies in the
// program image; they carry the image mark and state 4.
Picture image_picture(const uint8_t* block);
Background image_background(int32_t width, int32_t height, const uint8_t* block);

// Decodes a compressed record into memory (once; nothing when decoded). A
// damaged or short stream leaves the pixels it did not reach transparent.
void ensure_decoded(PictureRecord* r);
void ensure_decoded(BackgroundRecord* r);

// The pixels of a record, decoded first.
std::span<uint8_t> pixels(const Picture& p);
std::span<uint8_t> pixels(const Background& b);

}  // namespace kv
