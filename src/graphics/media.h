#pragma once
// The records of the graphic media types: `picture` (a 32 x 32 tile),
// `background` (a picture of any size), `map` (a grid of tiles) and `sprite`
// (the looks of a sprite: its phases and directions of pictures).
//
// Pixels are one byte each, a palette index (0 transparent, 1 shadow), stored
// bottom row first without padding. Pictures and backgrounds from the program
// image keep their compressed block in the image (state 4, `block`, read-only)
// until the first operation that reads or writes pixels calls
// ensure_decoded(); from then on the record owns its pixels (`data`).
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

// What the display makes from a picture and keeps with it (the icon and the
// mouse cursor of its tile). The picture record owns it: the record releases
// it when it is freed or its pixels change, and a copy of the record starts
// without one. The display implements it.
class PictureCache {
  public:
    // Frees the cache and what it holds in the window system.
    virtual void release() = 0;

  protected:
    ~PictureCache() = default;
};

struct PictureRecord {
    int32_t count;
    int32_t state;
    PictureCache* cache;   // none at first
    uint8_t* data;         // 1024 pixels; none while compressed
    const uint8_t* block;  // state 4: the compressed block in the image

    static PictureRecord* empty();
    static void destroy(PictureRecord* r);
    static PictureRecord* clone(const PictureRecord* r);
};

// Releases the picture's cache, if it has one.
void drop_cache(PictureRecord* r);

struct BackgroundRecord {
    int32_t count;
    int32_t state;
    uint16_t width;  // pixels, 1 ... 32768
    uint16_t height;
    uint8_t* data;         // width x height pixels; none while compressed
    const uint8_t* block;  // state 4: the compressed block in the image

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
// The pixels of a picture about to be written: the record made private to
// this handle and decoded, and its cache released.
std::span<uint8_t> writable_pixels(Picture& p);

}  // namespace kv
