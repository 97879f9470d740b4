/*
 * Turns the bytes of a sprite file into a sprite's looks and back. Reading checks the header, then
 * the colour entries, then that the remaining bytes can fill the pictures, and only after that
 * makes the pictures and maps their pixels from the file's colours to the palette. Writing lays
 * the pictures into one image, packs it and puts the header, colour entries and stream length in
 * front. The functions that take a FileState wrap these two paths and turn a failure into the
 * error flag.
 */
#include "graphics/sprite_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "graphics/codec.h"
#include "graphics/conversion_map.h"
#include "graphics/palette.h"
#include "library/file_state.h"
#include "platform/bytes.h"

namespace kv {

namespace {

constexpr char kMagic[4] = {'K', 'S', 'P', 'R'};
// The sum of the two phase limits below, 1024 standing plus 1024 walking, so a change to one of
// them needs a change here.
constexpr int32_t kMaxPhases = 2048;
constexpr int32_t kMaxDirections = 1024;
constexpr int32_t kMaxRestPhases = 1024;
constexpr int32_t kMaxWalkingPhases = 1024;
constexpr int32_t kMaxDelay = 3600000;  // an hour per animation step
constexpr double kMaxStep = 1000000;
constexpr uint16_t kMinColours = 10;
constexpr uint16_t kMaxColours = 256;
constexpr uint16_t kRaw = 0;
constexpr uint16_t kCompressed = 1;

// The fields stand in file order because parse_header fills them by position; moving one here
// without moving its load there would mix up the values.
struct Header {
    int32_t phases, directions, rest_phases;
    int32_t width, height;
    int32_t delay, level;
    double step;
    uint16_t colours, compression;
};

// Needs kSpriteFileHeaderSize readable bytes at h. read_sprite relies on the ranges checked here
// for its size arithmetic.
Result<Header> parse_header(const uint8_t* h) {
    if (std::memcmp(h, kMagic, 4) != 0) return failure("not a sprite file (no \"KSPR\")");
    Header s{load_i32(h + 4),  load_i32(h + 8),  load_i32(h + 12), load_u16(h + 16),
             load_u16(h + 18), load_i32(h + 20), load_i32(h + 24), load_f64(h + 28),
             load_u16(h + 36), load_u16(h + 38)};
    if (s.phases < 1 || s.phases > kMaxPhases)
        return failure("the sprite file's phase count is outside 1 ... 2048");
    if (s.directions < 1 || s.directions > kMaxDirections)
        return failure("the sprite file's direction count is outside 1 ... 1024");
    // Phases that are not standing ones are walking ones, so 2048 phases pass only with exactly
    // 1024 standing; with 1000, the 1048 left over are too many.
    if (s.rest_phases < 1 || s.rest_phases > kMaxRestPhases || s.rest_phases > s.phases ||
        s.phases - s.rest_phases > kMaxWalkingPhases)
        return failure("the sprite file's standing phases do not fit its phases");
    if (s.width < 1 || s.width > kMaxBackgroundSide || s.height < 1 ||
        s.height > kMaxBackgroundSide)
        return failure("the sprite file's picture size is outside 1 ... 32768");
    if (s.delay < 0 || s.delay > kMaxDelay)
        return failure("the sprite file's delay is outside 0 ... 3600000 ms");
    // Written so that not-a-number fails too.
    if (!(s.step >= 0 && s.step <= kMaxStep))
        return failure("the sprite file's step is outside 0 ... 1000000");
    if (s.colours < kMinColours || s.colours > kMaxColours)
        return failure("the sprite file's colour count is outside 10 ... 256");
    if (s.compression != kRaw && s.compression != kCompressed)
        return failure("the sprite file's compression is neither 0 nor 1");
    return s;
}

// The most pixels a stream of `length` bytes can make: no code gives more
// than 22 pixels, and none takes fewer than 6 bits.
uint64_t most_pixels_of_stream(uint64_t length) {
    // The division drops a remainder, and the added 1 makes up for it: 4 bytes are 32 bits, 5
    // whole codes and 2 bits over, counted as 6 codes or 132 pixels.
    return (length * 8 / 6 + 1) * 22;
}

// A negative remainder counts as 0, since the cast would otherwise make it a huge size that passes
// the checks below.
uint64_t bytes_left(const PictureSource& source) {
    return static_cast<uint64_t>(std::max<int64_t>(source.remaining(), 0));
}

bool read_exactly(PictureSource& source, uint8_t* out, uint64_t n) {
    return bytes_left(source) >= n && source.read(out, static_cast<size_t>(n)) == n;
}

void convert(std::span<uint8_t> pixels, const ConversionMap& map) {
    for (uint8_t& p : pixels)
        p = map[p];
}

}  // namespace

Result<SpriteLooks> read_sprite(PictureSource& source) {
    uint8_t head[kSpriteFileHeaderSize];
    if (!read_exactly(source, head, sizeof head)) return failure("the sprite file is cut short");
    Result<Header> parsed = parse_header(head);
    if (!parsed) return parsed.failure();
    const Header& h = *parsed;

    std::vector<uint8_t> colours(size_t{h.colours} * 4);
    if (!read_exactly(source, colours.data(), colours.size()))
        return failure("the sprite file's colour entries are cut short");
    // Index 0 is always transparent, and in a file of the full palette index
    // 1 is shadow, whatever colours the file gives them.
    auto set_entry = [&](int i, const PaletteEntry& e) {
        std::memcpy(colours.data() + 4 * i, &e, 4);
    };
    // Done before the map is built, so the map is computed from these fixed entries and not from
    // the file's own.
    set_entry(kTransparentIndex, palette_entries()[kTransparentIndex]);
    // A file with fewer than 224 entries, say 100, keeps its own colour at index 1, which is then
    // mapped like its other colours.
    if (h.colours >= kWrittenSpriteColours)
        set_entry(kShadowIndex, palette_entries()[kShadowIndex]);
    ConversionMap map;
    if (!build_conversion_map(colours, h.colours, 8, map))
        return failure("the sprite file's colour entries make no colour map");

    const uint64_t picture_pixels = uint64_t(h.width) * uint64_t(h.height);
    const uint64_t pictures = uint64_t(h.phases) * uint64_t(h.directions);
    const uint64_t total = picture_pixels * pictures;  // at most 2^51

    // Everything is checked against what the file still holds before any
    // picture is made.
    std::vector<uint8_t> decoded;
    if (h.compression == kCompressed) {
        uint8_t field[4];
        if (!read_exactly(source, field, 4))
            return failure("the sprite file's stream length is missing");
        const uint32_t length = load_u32(field);
        if (bytes_left(source) < length)
            return failure("the sprite file's stream runs past the end of the file");
        // Runs before the decode buffer is made, so its size is bounded by bytes the file really
        // holds: a 300-byte stream gives at most 401 x 22 = 8822 pixels, and a header claiming one
        // 100 x 100 picture fails here.
        if (total > most_pixels_of_stream(length))
            return failure("the sprite file's stream is too short for its pictures");
        std::vector<uint8_t> stream(length);
        if (!read_exactly(source, stream.data(), length))
            return failure("the sprite file's stream is cut short");
        decoded.resize(static_cast<size_t>(total));
        const codec::DecodeResult r =
            codec::decode(stream, decoded, decoded.size(), static_cast<size_t>(h.width));
        if (!r.complete()) return failure("the sprite file's stream does not fill its pictures");
    } else if (bytes_left(source) < total) {
        return failure("the sprite file's pixels are cut short");
    }

    SpriteLooks looks = new_sprite_looks(h.phases, h.directions);
    SpriteRecord* r = looks.get();
    r->rest_phases = h.rest_phases;
    r->delay = h.delay;
    r->level = h.level;
    r->step = h.step;
    for (uint64_t i = 0; i < pictures; ++i) {
        Background picture = new_background(h.width, h.height);
        std::span<uint8_t> out(picture->data, static_cast<size_t>(picture_pixels));
        if (h.compression == kCompressed) {
            std::memcpy(out.data(), decoded.data() + i * picture_pixels, out.size());
        } else if (!read_exactly(source, out.data(), out.size())) {
            // The size was checked above, but a read can still deliver fewer bytes than the source
            // reported.
            return failure("the sprite file's pixels are cut short");
        }
        convert(out, map);
        r->pictures[i] = std::move(picture);
    }
    return looks;
}

Result<SpriteLooks> decode_sprite_file(std::span<const uint8_t> file) {
    MemoryPictureSource source(file);
    return read_sprite(source);
}

std::vector<uint8_t> encode_sprite_file(const SpriteLooks& looks) {
    const SpriteRecord* r = looks.get();
    const size_t pictures = size_t(r->phases) * size_t(r->directions);
    const int32_t width = r->pictures[0]->width, height = r->pictures[0]->height;
    const size_t picture_pixels = size_t(width) * size_t(height);

    // All pictures one after another, as one image of line length width.
    std::vector<uint8_t> all(picture_pixels * pictures, kTransparentIndex);
    for (size_t i = 0; i < pictures; ++i) {
        const Background& b = r->pictures[i];
        const std::span<const uint8_t> from = pixels(b);
        uint8_t* to = all.data() + i * picture_pixels;
        // With a first picture of 32 x 32, one of 20 x 40 gives 20 pixels from each of its lowest
        // 32 rows; the other 12 columns keep the transparent fill.
        const int32_t w = std::min<int32_t>(b->width, width);
        for (int32_t y = 0, rows = std::min<int32_t>(b->height, height); y < rows; ++y)
            std::memcpy(to + size_t(y) * size_t(width), from.data() + size_t(y) * b->width,
                        size_t(w));
    }

    std::vector<uint8_t> out(kWrittenSpritePixelsOffset + codec::encoded_size_bound(all.size()));
    const std::optional<size_t> length =
        codec::encode(all, size_t(width), std::span(out).subspan(kWrittenSpritePixelsOffset));
    if (!length || *length > std::numeric_limits<uint32_t>::max()) return {};
    out.resize(kWrittenSpritePixelsOffset + *length);

    uint8_t* h = out.data();
    std::memcpy(h, kMagic, 4);
    store_u32(h + 4, uint32_t(r->phases));
    store_u32(h + 8, uint32_t(r->directions));
    store_u32(h + 12, uint32_t(r->rest_phases));
    store_u16(h + 16, uint16_t(width));
    store_u16(h + 18, uint16_t(height));
    store_u32(h + 20, uint32_t(r->delay));
    store_u32(h + 24, uint32_t(r->level));
    // The double goes out as its bit pattern, low half first, to match load_f64 in parse_header:
    // 1.0 is 0x3FF0000000000000, stored as 0 and then 0x3FF00000.
    uint64_t step_bits;
    std::memcpy(&step_bits, &r->step, sizeof step_bits);
    store_u32(h + 28, uint32_t(step_bits));
    store_u32(h + 32, uint32_t(step_bits >> 32));
    store_u16(h + 36, kWrittenSpriteColours);
    store_u16(h + 38, kCompressed);
    // The pixels were packed as palette indexes without conversion, so entry i has to describe
    // palette index i.
    for (int i = 0; i < kWrittenSpriteColours; ++i)
        std::memcpy(h + kSpriteFileHeaderSize + 4 * i, &palette_entries()[size_t(i)], 4);
    store_u32(h + kWrittenSpriteLengthOffset, uint32_t(*length));
    return out;
}

SpriteLooks read_sprite_file(FileState& files) {
    // Kept because read_sprite may stop anywhere in a damaged file, and a failure has to put the
    // offset back.
    const int64_t start = files.read_offset();
    ReadFilePictureSource source(files);
    if (Result<SpriteLooks> looks = read_sprite(source)) return std::move(*looks);
    files.set_read_offset(start);
    files.raise_error();
    return SpriteLooks();
}

void write_sprite_file(FileState& files, const SpriteLooks& looks) {
    const std::vector<uint8_t> bytes = encode_sprite_file(looks);
    // Empty can only mean failure, as a stored file has at least the 940 bytes before its pixels.
    if (bytes.empty()) {
        files.raise_error();
        return;
    }
    files.write_block(bytes.data(), bytes.size());
}

}  // namespace kv
