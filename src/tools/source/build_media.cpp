/*
 * Turns the value tokens of media constants into records appended to the ImageModel that the
 * BuildContext points at. build_media first handles a raw "file", which add_raw_record checks and
 * splits, and otherwise chooses by chunk; sprites go on to build_sprite, and maps have their own
 * entry, build_map. File bytes come through read_media, so a build with its own file table and one
 * that reads the disk share the same path. A failing value puts an error in the context and gives
 * -1, and the model grows only once the value has passed its checks, which is why the new index is
 * the pool's size minus one.
 */
#include "tools/source/build_media.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "image/program_image.h"
#include "platform/bytes.h"
#include "process/tick_length.h"
#include "tools/media_files.h"
#include "tools/source/language.h"
#include "tools/source/literals.h"

namespace kv {

// Gives -1 for a chunk that holds no media. Straight after an append, the count minus one is the
// index of the new record; build_media uses it so for raw values.
int media_count(const ImageModel& model, int chunk) {
    switch (chunk) {
        case kChunkPicture:
            return static_cast<int>(model.pictures.size());
        case kChunkMap:
            return static_cast<int>(model.maps.size());
        case kChunkBackground:
            return static_cast<int>(model.backgrounds.size());
        case kChunkSprite:
            return static_cast<int>(model.sprites.size());
        case kChunkSound:
            return static_cast<int>(model.sounds.size());
        case kChunkMusic:
            return static_cast<int>(model.music.size());
        default:
            return -1;
    }
}

namespace {

// A name that starts with '/' is taken as it stands, and other names are joined to base_dir:
// "a.png" with base_dir "src" gives "src/a.png".
std::string path_of(const BuildContext& c, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return c.options.base_dir + "/" + name;
}

// The bytes of a media file the source names (from the build's own files when it has them).
Result<std::string> read_media(const BuildContext& c, const std::string& name) {
    // A file table replaces the disk completely: the name is looked up as the source writes it,
    // without base_dir, and a missing entry is a failure with no second try on disk.
    if (c.options.files) {
        auto it = c.options.files->find(name);
        if (it == c.options.files->end()) return failure("no such file");
        return it->second;
    }
    return read_file(path_of(c, name));
}

// `image` changes only on success, so a caller's default stays whole after an error. Errors are
// reported here, at the token of the file name, and callers just pass the failure on.
bool load_image(BuildContext& c, const Token& t, IndexedImage& image) {
    std::string name;
    if (!decode_plain(c, t, name)) return false;
    Result<std::string> bytes = read_media(c, name);
    // A read failure is carried over into the picture result, so the one message below can give
    // the cause whether the file was missing or its contents were refused.
    Result<IndexedImage> read = bytes ? import_picture(*bytes) : bytes.failure();
    if (!read) {
        c.error(t.pos, "the image \"" + name + "\" cannot be read (" + read.error() +
                           "), expected a PNG or BMP file");
        return false;
    }
    image = std::move(*read);
    return true;
}

// A record exactly as a chunk stores it.
bool add_raw_record(ImageModel& model, int chunk, const std::string& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(r.data());
    const size_t n = r.size();
    switch (chunk) {
        case kChunkPicture:
        case kChunkMusic:
            // The size test comes first because n - 4 would wrap for a shorter record. The leading
            // word must count exactly the bytes that follow: a record of 10 bytes has to start
            // with the length 6. The model stores the bytes without that word.
            if (n < 4 || load_u32(p) != n - 4) return false;
            (chunk == kChunkPicture ? model.pictures : model.music).push_back(r.substr(4));
            return true;
        case kChunkBackground:
            // Width and height come first and the length word third, at offset 8, so the pixel
            // bytes start at 12.
            if (n < 12 || load_u32(p + 8) != n - 12) return false;
            model.backgrounds.push_back({load_u32(p), load_u32(p + 4), r.substr(12)});
            return true;
        case kChunkSound: {
            // The length word counts the data after the head, and the head size is tested before
            // the fields are read out of it.
            if (n < kSoundHeadBytes || load_u32(p) != n - kSoundHeadBytes) return false;
            SoundModel s;
            s.rate = load_u32(p + 4);
            s.format_tag = load_u16(p + 8);
            s.channels = p[10];
            s.bits = p[11];
            s.data = r.substr(kSoundHeadBytes);
            model.sounds.push_back(std::move(s));
            return true;
        }
        case kChunkSprite: {
            if (n < kSpriteHeaderBytes) return false;
            SpriteModel s;
            s.phases = load_u32(p);
            s.directions = load_u32(p + 4);
            s.rest_phases = load_u32(p + 8);
            s.width = load_u16(p + 12);
            s.height = load_u16(p + 14);
            s.delay = load_u32(p + 16);
            s.level = load_u32(p + 20);
            s.step = load_f64(p + 24);
            size_t at = kSpriteHeaderBytes;
            // Multiplied in 64 bits, for two 32-bit counts can exceed 32 bits. A picture takes at
            // least its 4-byte length, so a count above the record's size cannot be right and is
            // refused before the walk.
            const uint64_t total = uint64_t{s.phases} * s.directions;
            if (total > n) return false;
            for (uint64_t k = 0; k < total; ++k) {
                // The first test keeps the length word inside the record and also keeps n - at - 4
                // from wrapping in the second, so their order matters.
                if (at + 4 > n || load_u32(p + at) > n - at - 4) return false;
                const uint32_t len = load_u32(p + at);
                s.pictures.push_back(r.substr(at + 4, len));
                at += 4 + len;
            }
            // Bytes left over after the last picture make the record invalid, just as missing ones
            // do.
            if (at != n) return false;
            model.sprites.push_back(std::move(s));
            return true;
        }
    }
    return false;
}

// Reads files and settings in one pass, then works out the counts, then brings the pictures into
// one list and encodes them. `empty` skips the token pass and leads to the default picture. `pos`
// is used for errors that concern the sprite as a whole.
int build_sprite(BuildContext& c, TokenSpan v, bool empty, SourcePos pos) {
    SpriteModel s;
    std::vector<IndexedImage> images;
    std::map<std::string, double> keys;
    if (!empty) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].kind == TokenKind::kText) {
                IndexedImage image;
                if (!load_image(c, v[i], image)) return -1;
                // Files and settings may be mixed; only the order of the files counts, since with
                // one file per picture it becomes the stored order.
                images.push_back(std::move(image));
            } else if (v[i].kind == TokenKind::kIdent && i + 2 < v.size() + 0 &&
                       v[i + 1].text == "=" &&
                       (v[i + 2].kind == TokenKind::kNumber ||
                        v[i + 2].kind == TokenKind::kInteger)) {
                const std::string& k = v[i].text;
                if (k != "phases" && k != "directions" && k != "rest" && k != "delay" &&
                    k != "level" && k != "step") {
                    c.error(v[i].pos,
                            "an unknown sprite setting '" + k +
                                "', expected phases, directions, rest, delay, level or step");
                    return -1;
                }
                // A setting written twice keeps its last value. For an integer token the token's
                // own value then replaces the one read from the text.
                keys[k] = number_value(v[i + 2].text);
                if (v[i + 2].kind == TokenKind::kInteger)
                    keys[k] = static_cast<double>(v[i + 2].value);
                // Together with the loop's own step this passes the name, the '=' and the number.
                i += 2;
            } else {
                c.error(v[i].pos,
                        describe(v[i]) + " in a sprite, expected \"file.png\" or setting=number");
                return -1;
            }
        }
    }
    // The level is a signed drawing level (below 0: under the tiles); it is
    // stored as 32 bits, so 4294967295 is taken as -1 too.
    auto whole = [&](const char* key, uint32_t fallback,
                     bool signed_too = false) -> std::optional<uint32_t> {
        // A missing setting gives the fallback without an error; an empty result means that the
        // error has been reported.
        auto it = keys.find(key);
        if (it == keys.end()) return fallback;
        const double lowest = signed_too ? -2147483648.0 : 0.0;
        if (it->second < lowest || it->second > 4294967295.0 ||
            it->second != std::floor(it->second)) {
            c.error(pos, std::string("a bad sprite ") + key + ", expected a whole number " +
                             (signed_too ? "-2147483648" : "0") + " ... 4294967295");
            return std::nullopt;
        }
        // Goes through int64_t because converting a negative double straight to an unsigned type
        // is undefined. A level of -1 becomes 4294967295 this way.
        return static_cast<uint32_t>(static_cast<int64_t>(it->second));
    };
    // Without files the sprite is one 32 x 32 picture of zero pixels. Settings would have nothing
    // to apply to, so they are refused rather than dropped.
    if (images.empty()) {
        images.push_back({32, 32, std::vector<uint8_t>(1024, 0)});
        if (!keys.empty()) {
            c.error(pos, "sprite settings without pictures, expected \"file.png\" files");
            return -1;
        }
    }
    // Several files without phases= count as the phases of one direction: 4 files give 4 x 1. A
    // single file gives 1 x 1 unless the settings make it a grid.
    const uint32_t default_phases = images.size() > 1 ? static_cast<uint32_t>(images.size()) : 1;
    auto phases = whole("phases", default_phases);
    auto directions = whole("directions", 1);
    if (!phases || !directions) return -1;
    auto rest = whole("rest", std::min<uint32_t>(*phases, 1));
    auto delay = whole("delay", kTickMs);
    auto level = whole("level", 1000, true);
    if (!rest || !delay || !level) return -1;
    s.phases = *phases;
    s.directions = *directions;
    s.rest_phases = *rest;
    s.delay = *delay;
    s.level = *level;
    // The step may have a fraction, so it does not go through `whole`.
    s.step = keys.count("step") ? keys["step"] : 8.0;
    const uint64_t total = uint64_t{s.phases} * s.directions;
    // Refusing 0 here also protects the remainders and divisions below, which divide by phases and
    // directions.
    if (total == 0 || total > 65536) {
        c.error(pos, "a sprite of " + std::to_string(total) + " pictures, expected 1 ... 65536");
        return -1;
    }
    std::vector<IndexedImage> pictures;
    if (images.size() == 1 && total > 1) {
        // One file: a grid with the phases across and the directions down.
        const IndexedImage& g = images[0];
        if (g.width % s.phases || g.height % s.directions) {
            c.error(pos, "a sprite image of " + std::to_string(g.width) + " x " +
                             std::to_string(g.height) + " pixels, expected a size that its " +
                             std::to_string(s.phases) + " phases (across) and " +
                             std::to_string(s.directions) + " directions (down) divide");
            return -1;
        }
        // An image of 128 x 64 with 4 phases and 2 directions is cut into eight pictures of 32 x
        // 32, stored direction by direction with the phases in order inside each.
        const uint32_t w = g.width / s.phases, h = g.height / s.directions;
        for (uint32_t d = 0; d < s.directions; ++d)
            for (uint32_t p = 0; p < s.phases; ++p) {
                IndexedImage pic{w, h, std::vector<uint8_t>(size_t{w} * h)};
                // Rows are stored bottom first; direction 0 is the top row of the grid.
                const uint32_t grid_bottom = g.height - (d + 1) * h;
                // With a grid height of 64 and h = 32, direction 0 starts at stored row 32 and
                // direction 1 at row 0. Rows inside a picture keep their bottom-first order.
                for (uint32_t y = 0; y < h; ++y)
                    std::memcpy(&pic.pixels[size_t{y} * w],
                                &g.pixels[(size_t{grid_bottom} + y) * g.width + size_t{p} * w], w);
                pictures.push_back(std::move(pic));
            }
    } else if (images.size() == total) {
        pictures = std::move(images);
    } else {
        // The phases that the files and the directions would give, when they divide.
        const size_t files = images.size();
        // With directions=2, 8 files and no phases= the default is 8 phases, so 16 pictures are
        // expected; 8 / 2 gives the hint "phases=4 with directions=2".
        std::string hint;
        if (files % s.directions == 0 && files / s.directions != s.phases)
            hint = " (phases=" + std::to_string(files / s.directions) +
                   " with directions=" + std::to_string(s.directions) + ")";
        c.error(pos, "a sprite of " + std::to_string(s.phases) + " phases x " +
                         std::to_string(s.directions) + " directions = " + std::to_string(total) +
                         " pictures with " + std::to_string(files) +
                         " files, expected one file (a grid) or one file per picture" + hint);
        return -1;
    }
    // The model holds one width and height for the whole sprite, in 16 bits each, so sizes must
    // agree and stay within 65535 before they are narrowed below.
    for (const IndexedImage& p : pictures)
        if (p.width != pictures[0].width || p.height != pictures[0].height || p.width > 65535 ||
            p.height > 65535) {
            c.error(pos, "sprite pictures of different sizes, expected one size for all of them");
            return -1;
        }
    s.width = static_cast<uint16_t>(pictures[0].width);
    s.height = static_cast<uint16_t>(pictures[0].height);
    for (const IndexedImage& p : pictures)
        s.pictures.push_back(encode_pixels(p));
    c.model.sprites.push_back(std::move(s));
    return static_cast<int>(c.model.sprites.size() - 1);
}

}  // namespace

// Cells are collected in a local map; neither the model nor `named_cells` is touched until the
// number of cells has been checked. Cells given by name stay at picture 0 and are listed for the
// caller to fill in.
int build_map(BuildContext& c, TokenSpan v, SourcePos pos, std::vector<NamedCell>& named_cells) {
    MapModel m;
    if (v.empty()) {
        m.width = m.height = 1;
        m.cells.push_back({0xffffffffu, 0});
    } else {
        // The sides as the image stores them: 0 ... 4294967295 each, with at
        // most kMostMapCells cells (as the image reader accepts them).
        auto side = [](const Token& t) -> std::optional<uint64_t> {
            // integer_of gives the signed word with the number's bits, so 4294967295 and -1 look
            // alike afterwards. The sign has to be refused on the token itself; the cast below
            // then restores the large unsigned side.
            if (t.text.starts_with('-') || (t.kind == TokenKind::kInteger && t.value < 0))
                return std::nullopt;
            const auto n = integer_of(t);
            if (!n) return std::nullopt;
            return uint64_t{static_cast<uint32_t>(*n)};
        };
        auto w = side(v[0]);
        auto h = v.size() > 1 ? side(v[1]) : std::nullopt;
        // Both sides are below 2^32, so their product fits in 64 bits and the limit test cannot be
        // fooled by a wrap.
        if (!w || !h || *w * *h > kMostMapCells) {
            c.error(v[0].pos, "a bad map size, expected width and height (at most " +
                                  std::to_string(kMostMapCells) + " cells), then the cells");
            return -1;
        }
        m.width = static_cast<uint32_t>(*w);
        m.height = static_cast<uint32_t>(*h);
        const size_t cells = static_cast<size_t>(*w * *h);
        size_t i = 2;
        std::vector<std::pair<std::string, size_t>> labels;
        while (i < v.size()) {
            std::pair<uint32_t, uint32_t> cell{0, 0};
            if (v[i].kind == TokenKind::kIdent) {
                // The cell is pushed further down, so the present size is the index it will get.
                labels.push_back({v[i].text, m.cells.size()});
            } else if (auto p = integer_of(v[i])) {
                cell.first = static_cast<uint32_t>(*p);
            } else {
                c.error(v[i].pos,
                        describe(v[i]) + " in a map, expected a picture (number or name) per cell");
                return -1;
            }
            ++i;
            // An optional /word follows the picture: in "3/7" the cell is {3, 7}, and a plain "3"
            // is {3, 0}.
            if (i + 1 < v.size() + 1 && i < v.size() && v[i].kind == TokenKind::kOperator &&
                v[i].text == "/") {
                auto word = i + 1 < v.size() ? integer_of(v[i + 1]) : std::nullopt;
                if (!word) {
                    c.error(v[i].pos, "a bad cell word, expected picture/word with a whole number");
                    return -1;
                }
                cell.second = static_cast<uint32_t>(*word);
                i += 2;
            }
            m.cells.push_back(cell);
        }
        // A size without cells is allowed and filled below with the same cell that an empty value
        // gets; a partly filled map is an error.
        if (m.cells.size() != cells && !m.cells.empty()) {
            c.error(pos, "a map of " + std::to_string(cells) + " cells with " +
                             std::to_string(m.cells.size()) +
                             " given, expected every cell or none");
            return -1;
        }
        if (m.cells.empty()) m.cells.assign(cells, {0xffffffffu, 0});
        // Taken before the push, so it is the index that this map is about to receive.
        const size_t map_index = c.model.maps.size();
        for (const auto& [label, cell] : labels)
            named_cells.push_back({label, map_index, cell, pos});
    }
    c.model.maps.push_back(std::move(m));
    return static_cast<int>(c.model.maps.size() - 1);
}

// `chunk` must be one of the five with a case below; maps go to build_map, and another chunk gives
// -1 without a message.
int build_media(BuildContext& c, int chunk, TokenSpan v, SourcePos pos) {
    const bool raw = !v.empty() && v[0].kind == TokenKind::kIdent && v[0].text == "raw";
    if (raw) {
        std::string name;
        if (v.size() != 2 || v[1].kind != TokenKind::kText) {
            c.error(v[0].pos, "a bad raw value, expected raw \"file\"");
            return -1;
        }
        if (!decode_plain(c, v[1], name)) return -1;
        Result<std::string> bytes = read_media(c, name);
        if (!bytes) {
            c.error(v[1].pos, "the file \"" + name + "\" cannot be read (" + bytes.error() +
                                  "), expected a record file");
            return -1;
        }
        if (!add_raw_record(c.model, chunk, *bytes)) {
            c.error(v[1].pos, "the file \"" + name + "\" is not one " + pool_name(chunk) +
                                  " record, expected a record as the image stores it");
            return -1;
        }
        return media_count(c.model, chunk) - 1;
    }
    // No tokens at all and the single word empty mean the same: the chunk's default value.
    const bool empty =
        v.empty() || (v.size() == 1 && v[0].kind == TokenKind::kIdent && v[0].text == "empty");
    switch (chunk) {
        case kChunkPicture: {
            IndexedImage image{32, 32, std::vector<uint8_t>(1024, 0)};
            if (!empty) {
                if (v.size() != 1 || v[0].kind != TokenKind::kText) {
                    c.error(v[0].pos,
                            describe(v[0]) +
                                " for a picture, expected \"file.png\", raw \"file\" or empty");
                    return -1;
                }
                if (!load_image(c, v[0], image)) return -1;
                // A picture's size is not stored with it, so it has to be exactly 32 x 32.
                // Backgrounds store their width and height and accept other sizes.
                if (image.width != 32 || image.height != 32) {
                    c.error(v[0].pos, "a picture of " + std::to_string(image.width) + " x " +
                                          std::to_string(image.height) +
                                          " pixels, expected 32 x 32");
                    return -1;
                }
            }
            c.model.pictures.push_back(encode_pixels(image));
            return static_cast<int>(c.model.pictures.size() - 1);
        }
        case kChunkBackground: {
            IndexedImage image{32, 32, std::vector<uint8_t>(1024, 0)};
            if (!empty) {
                if (v.size() != 1 || v[0].kind != TokenKind::kText) {
                    c.error(v[0].pos,
                            describe(v[0]) +
                                " for a background, expected \"file.png\", raw \"file\" or empty");
                    return -1;
                }
                if (!load_image(c, v[0], image)) return -1;
            }
            c.model.backgrounds.push_back({image.width, image.height, encode_pixels(image)});
            return static_cast<int>(c.model.backgrounds.size() - 1);
        }
        case kChunkSprite:
            return build_sprite(c, v, empty, pos);
        case kChunkSound: {
            // An empty sound is a SoundModel as its defaults leave it, and it still takes an
            // index.
            SoundModel s;
            if (!empty) {
                std::string name;
                if (v.size() != 1 || v[0].kind != TokenKind::kText) {
                    c.error(v[0].pos,
                            describe(v[0]) +
                                " for a sound, expected \"file.wav\", raw \"file\" or empty");
                    return -1;
                }
                if (!decode_plain(c, v[0], name)) return -1;
                Result<std::string> bytes = read_media(c, name);
                Result<SoundModel> read = bytes ? sound_from_wav(*bytes) : bytes.failure();
                if (!read) {
                    c.error(v[0].pos, "the sound \"" + name + "\" cannot be read (" + read.error() +
                                          "), expected a WAV file");
                    return -1;
                }
                s = std::move(*read);
            }
            c.model.sounds.push_back(std::move(s));
            return static_cast<int>(c.model.sounds.size() - 1);
        }
        case kChunkMusic: {
            std::string bytes;
            if (!empty) {
                std::string name;
                if (v.size() != 1 || v[0].kind != TokenKind::kText) {
                    c.error(v[0].pos,
                            describe(v[0]) +
                                " for music, expected \"file.mid\", raw \"file\" or empty");
                    return -1;
                }
                if (!decode_plain(c, v[0], name)) return -1;
                Result<std::string> read = read_media(c, name);
                if (!read) {
                    c.error(v[0].pos, "the music \"" + name + "\" cannot be read (" +
                                          read.error() + "), expected a MIDI file");
                    return -1;
                }
                // The bytes are stored just as they were read, with no parsing at this point.
                bytes = std::move(*read);
            }
            c.model.music.push_back(std::move(bytes));
            return static_cast<int>(c.model.music.size() - 1);
        }
    }
    return -1;
}

}  // namespace kv
