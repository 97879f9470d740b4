#pragma once
// The fixed palette of the graphic system and the tables built from it.
//
// Every pixel is one byte, an index into one fixed 256-entry palette:
// 0 is transparent, 1 is shadow, 2 ... 223 are the program colours (35 hues in
// six brightness steps, then twelve greys from white to black) and 224 ... 255
// are unused black. The language handles colours as colour numbers,
// blue * 65536 + green * 256 + red.
//
// The tables below the palette live for the whole run. Start-up builds them
// (build_palette_tables, build_shadow_table); tools and tests that run
// without start-up call ensure_palette_tables() once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

inline constexpr int kPaletteSize = 256;
inline constexpr int kUsedPaletteSize = 224;  // entries 0 ... 223
inline constexpr uint8_t kTransparentIndex = 0;
inline constexpr uint8_t kShadowIndex = 1;
inline constexpr uint8_t kFirstColourIndex = 2;
inline constexpr uint8_t kFirstGreyIndex = 212;  // white
inline constexpr uint8_t kWhiteIndex = 212;
inline constexpr uint8_t kBlackIndex = 223;
inline constexpr uint8_t kLastColourIndex = 223;
inline constexpr int kHueGroups = 35;
inline constexpr int kGroupSize = 6;

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// A palette entry as bitmap files and the display store it.
struct PaletteEntry {
    uint8_t blue = 0, green = 0, red = 0, zero = 0;
    friend constexpr bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
static_assert(sizeof(PaletteEntry) == 4);

namespace palette_detail {

// Base colour (red, green, blue) of each hue group; the group's other five
// entries are this colour scaled by 216, 176, 132, 88 and 44 / 256.
inline constexpr Rgb kGroupBase[kHueGroups] = {
    {255, 0, 0},     {255, 72, 72},   {255, 116, 116}, {255, 166, 158}, {255, 220, 210},
    {255, 114, 0},   {255, 198, 150}, {255, 182, 0},   {255, 192, 96},  {255, 255, 0},
    {255, 255, 128}, {255, 255, 192}, {178, 255, 0},   {0, 255, 0},     {128, 255, 128},
    {192, 255, 192}, {0, 255, 146},   {138, 255, 222}, {0, 255, 255},   {0, 186, 255},
    {124, 222, 255}, {0, 128, 255},   {0, 0, 255},     {72, 80, 255},   {128, 144, 255},
    {154, 192, 255}, {210, 238, 255}, {114, 0, 255},   {174, 0, 255},   {198, 162, 255},
    {255, 0, 255},   {255, 128, 255}, {255, 0, 138},   {255, 128, 192}, {255, 186, 210},
};
inline constexpr int kStepScale[kGroupSize] = {256, 216, 176, 132, 88, 44};

constexpr std::array<Rgb, kPaletteSize> make_palette() {
    std::array<Rgb, kPaletteSize> p{};
    p[kTransparentIndex] = {149, 34, 140};
    p[kShadowIndex] = {97, 30, 111};
    for (int k = 0; k < kHueGroups; ++k) {
        for (int step = 0; step < kGroupSize; ++step) {
            const Rgb& b = kGroupBase[k];
            const int s = kStepScale[step];
            p[kFirstColourIndex + kGroupSize * k + step] = {static_cast<uint8_t>(b.red * s / 256),
                                                            static_cast<uint8_t>(b.green * s / 256),
                                                            static_cast<uint8_t>(b.blue * s / 256)};
        }
    }
    for (int g = 0; g < 12; ++g) {
        const auto v = static_cast<uint8_t>((2805 - 255 * g) / 11);
        p[kFirstGreyIndex + g] = {v, v, v};
    }
    return p;  // 224 ... 255 stay black
}

}  // namespace palette_detail

// The palette, index by index (red, green, blue).
inline constexpr std::array<Rgb, kPaletteSize> kPalette = palette_detail::make_palette();

// The colour of a true-colour pixel that stands for transparent or shadow.
inline constexpr Rgb kTransparentColour = kPalette[kTransparentIndex];
inline constexpr Rgb kShadowColour = kPalette[kShadowIndex];

// The entries 0 ... 223 in bitmap order (blue, green, red, 0): what a program
// image's PALETTE chunk and saved bitmap files carry.
const std::array<PaletteEntry, kUsedPaletteSize>& palette_entries();

// True for the darkest entry of a hue group (7, 13, ..., 211).
constexpr bool is_darkest_of_group(int index) {
    return index >= kFirstColourIndex && index < kFirstGreyIndex &&
           (index - kFirstColourIndex) % kGroupSize == kGroupSize - 1;
}

// ---- Colour numbers ----------------------------------------------------

constexpr uint32_t colour_number(uint8_t blue, uint8_t green, uint8_t red) {
    return uint32_t{blue} << 16 | uint32_t{green} << 8 | red;
}

// The colour of a palette index as a colour number; transparent, shadow and
// the unused entries read back as 0 (black).
uint32_t colour_number_of_index(uint8_t index);

// The palette index of a colour number: rounded to an integer (ties to even),
// then its low 24 bits looked up in the colour lookup table. Numbers outside
// the 32-bit range and not-a-number count as 0. (Integer colour numbers pass
// through exactly.)
uint8_t index_of_colour_number(double number);

// ---- Nearest index -----------------------------------------------------

inline constexpr std::size_t kColourLookupSize = 64 * 64 * 64;

// The colour lookup table: for every colour with six bits per channel (at
// blue6 * 4096 + green6 * 64 + red6) the nearest program colour (2 ... 223).
std::span<uint8_t, kColourLookupSize> colour_lookup_table();

constexpr std::size_t colour_lookup_position(uint8_t blue, uint8_t green, uint8_t red) {
    return std::size_t(blue >> 2) * 4096 + std::size_t(green >> 2) * 64 + std::size_t(red >> 2);
}

// The nearest program colour (2 ... 223) of a true colour: one table lookup.
uint8_t nearest_index(uint8_t blue, uint8_t green, uint8_t red);
inline uint8_t nearest_index(Rgb c) {
    return nearest_index(c.blue, c.green, c.red);
}

// ---- The other tables --------------------------------------------------

// A device-independent bitmap header for 8 bits per pixel followed by the
// 256 palette entries; the display sets width and height before each use.
struct BitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 32;
    int32_t height = 32;
    uint16_t planes = 1;
    uint16_t bits_per_pixel = 8;
    uint32_t compression = 0;
    uint32_t image_size = 0;
    int32_t x_pixels_per_metre = 0;
    int32_t y_pixels_per_metre = 0;
    uint32_t colours_used = 0;
    uint32_t important_colours = kUsedPaletteSize;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct DisplayHeader {
    BitmapInfoHeader header;
    std::array<PaletteEntry, kPaletteSize> colours{};
};
static_assert(sizeof(DisplayHeader) == 40 + 4 * kPaletteSize);
DisplayHeader& display_header();

// The palette the display realises: entries 0 ... 223 (red, green, blue, flags 0).
struct SystemPaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
const std::array<SystemPaletteEntry, kUsedPaletteSize>& system_palette();

// Index -> colour number (see colour_number_of_index).
const std::array<uint32_t, kPaletteSize>& colour_number_table();

// The index a shadow drawn over each index gives: one step darker.
const std::array<uint8_t, kPaletteSize>& shadow_table();
inline uint8_t shadow_of(uint8_t index) {
    return shadow_table()[index];
}

// ---- Building the tables -----------------------------------------------

// The executable's resource that holds the packed colour lookup table.
inline constexpr char kColourTableResourceType[] = "LOADER";
inline constexpr uint32_t kColourTableResourceNumber = 54;

// Start-up, in this order: the display header, the colour lookup table
// (unpacked from the executable's colour-table resource; a missing or damaged
// resource ends the process with 251), the shared conversion map, the system
// palette and the colour-number table.
void build_palette_tables();
// Start-up, after the numbers' tables.
void build_shadow_table();

// For tools and tests that run without start-up: builds every table once,
// the lookup table from the resource when the executable carries it, else by
// the nearest-colour rule. Later calls do nothing.
void ensure_palette_tables();

}  // namespace kv
