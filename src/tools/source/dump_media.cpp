/*
 * Turns the media records of an image into the value text of a dumped source, and gathers the
 * files that this text names. Pictures, backgrounds, sprites and sounds are decoded, encoded again
 * and compared; a mismatch sends the record's own bytes to a raw file instead. A call enters
 * through text, which sets the stem, passes to media_text for the chunk's format, and ends in
 * add_file, which stores the bytes and takes the name. Files pile up across calls, so a caller
 * that renders twice has to call reset in between.
 */
#include "tools/source/dump_media.h"

#include <cstring>
#include <set>

#include "graphics/png_file.h"
#include "platform/bytes.h"
#include "process/tick_length.h"
#include "tools/media_files.h"
#include "tools/source/language.h"
#include "tools/source/literals.h"

namespace kv {

namespace {

// Pictures larger than this are written as their stored records.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 24;

// Unlike ==, this tells -0.0 from 0.0 and lets a NaN match itself.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// files_ and used_files_ grow together in add_file and are cleared together in reset; file_stem_
// is set only while MediaDumper::text runs.
class MediaDumper::Impl {
  public:
    explicit Impl(const ProgramImage& img) : img_(img) {}

    // Finds a name that is still free but does not reserve it; add_file does that. With the stem
    // ball and .png the tries are ball.png, ball_2.png, ball_3.png. The extension is part of the
    // test, so ball.wav stays free beside ball.png.
    std::string file_name(int chunk, uint32_t i, const char* ext) const {
        std::string name =
            file_stem_.empty() ? std::string(pool_name(chunk)) + std::to_string(i) : file_stem_;
        bool ascii = true;
        for (unsigned char c : name)
            ascii &= c < 0x80;
        // One byte of 0x80 or above gives up the whole stem for the chunk's name and index, which
        // keeps file names ASCII.
        if (!ascii) name = std::string(pool_name(chunk)) + std::to_string(i);
        std::string candidate = name + ext;
        for (int k = 2; used_files_.count(candidate); ++k)
            candidate = name + "_" + std::to_string(k) + ext;
        return candidate;
    }

    // The name must come from file_name, since nothing here looks for a duplicate. The quoted
    // result goes straight into the source line.
    std::string add_file(const std::string& name, const std::string& bytes) {
        files_.push_back({name, bytes});
        used_files_.insert(name);
        return "\"" + name + "\"";
    }

    // The whole record is kept, its head included, so no settings need to follow the file name.
    std::string raw_file(int chunk, uint32_t i) {
        auto r = img_.record(chunk, i);
        return "raw " + add_file(file_name(chunk, i, ".bin"),
                                 std::string(reinterpret_cast<const char*>(r.data()), r.size()));
    }

    // Lets the callers recognise a blank picture by comparing stored bytes, without decoding it.
    static std::string empty_encoding(uint32_t w, uint32_t h) {
        return encode_pixels({w, h, std::vector<uint8_t>(size_t{w} * h, 0)});
    }

    // Pixels of a compressed block, if they re-encode to the same bytes.
    bool exact_pixels(std::span<const uint8_t> data, uint32_t w, uint32_t h,
                      IndexedImage& image) const {
        // A stream cannot give more than about 30 pixels per byte: larger
        // claims are damaged and kept raw without decoding.
        const uint64_t pixels = uint64_t{w} * h;
        // The product is taken in 64 bits, where two 32-bit factors cannot overflow. For 32 x 32,
        // or 1024 pixels, 32 bytes of data pass (32 * 30 + 64 = 1024) and 31 do not (994).
        if (w == 0 || h == 0 || pixels > kMaxDecodedPixels ||
            pixels > uint64_t{data.size()} * 30 + 64)
            return false;
        image.width = w;
        image.height = h;
        if (!decode_pixels(data, w, h, image.pixels)) return false;
        // The same pixels can be packed in more than one way. Only a stream that the encoder
        // repeats byte for byte may become a PNG, or a rebuilt image would differ.
        const std::string again = encode_pixels(image);
        return again.size() == data.size() &&
               std::memcmp(again.data(), data.data(), data.size()) == 0;
    }

    // Whether a PNG file gives back exactly the pixels it was made from.
    static bool reads_back(const Result<std::string>& png, const IndexedImage& image) {
        // A failed encoding counts as not reading back, so callers may dereference the result once
        // this returns true.
        if (!png) return false;
        Result<IndexedImage> back = import_picture(*png);
        return back && back->pixels == image.pixels;
    }

    std::string png_file(int chunk, uint32_t i, const IndexedImage& image) {
        Result<std::string> bytes = indexed_png_bytes(image);
        if (!reads_back(bytes, image)) return raw_file(chunk, i);
        return add_file(file_name(chunk, i, ".png"), *bytes);
    }

    // An empty return means the default value, which the caller leaves out of the line. Pools pass
    // `always`, because there each constant needs a line.
    std::string media_text(int chunk, uint32_t i, bool always) {
        auto r = img_.record(chunk, i);
        std::string text;
        switch (chunk) {
            case kChunkPicture: {
                auto data = r.subspan(4);
                const std::string empty = empty_encoding(32, 32);
                // The sizes are compared first, so memcmp never reads past the shorter block.
                if (!always && data.size() == empty.size() &&
                    std::memcmp(data.data(), empty.data(), empty.size()) == 0)
                    return "";
                IndexedImage image;
                text = exact_pixels(data, 32, 32, image) ? png_file(chunk, i, image)
                                                         : raw_file(chunk, i);
                break;
            }
            case kChunkBackground: {
                const uint32_t w = load_u32(r.data()), h = load_u32(r.data() + 4);
                auto data = r.subspan(12);
                const std::string empty = empty_encoding(32, 32);
                // Only a blank 32 x 32 background is the default; a blank one of another size has
                // to be written to keep its size.
                if (!always && w == 32 && h == 32 && data.size() == empty.size() &&
                    std::memcmp(data.data(), empty.data(), empty.size()) == 0)
                    return "";
                IndexedImage image;
                text = exact_pixels(data, w, h, image) ? png_file(chunk, i, image)
                                                       : raw_file(chunk, i);
                break;
            }
            case kChunkSprite:
                text = sprite_text(i, always);
                break;
            case kChunkSound: {
                SoundModel s;
                s.rate = load_u32(r.data() + 4);
                s.format_tag = load_u16(r.data() + 8);
                s.channels = r[10];
                s.bits = r[11];
                s.data.assign(reinterpret_cast<const char*>(r.data()) + kSoundHeadBytes,
                              r.size() - kSoundHeadBytes);
                const SoundModel empty;
                if (!always && s.data.empty() && s.rate == empty.rate && s.format_tag == 1 &&
                    s.channels == 1 && s.bits == empty.bits)
                    return "";
                // The WAV is read back and compared field by field; any sound that it would alter
                // goes to a raw file.
                const std::string wav = wav_from_sound(s);
                const Result<SoundModel> back = sound_from_wav(wav);
                const bool exact =
                    back && back->rate == s.rate && back->format_tag == s.format_tag &&
                    back->channels == s.channels && back->bits == s.bits && back->data == s.data;
                text = exact ? add_file(file_name(chunk, i, ".wav"), wav) : raw_file(chunk, i);
                break;
            }
            case kChunkMusic: {
                // Four bytes are the head alone, with no music after it. Otherwise the bytes
                // behind the head are copied as they are, so no read-back is needed.
                if (!always && r.size() == 4) return "";
                text = add_file(
                    file_name(chunk, i, ".mid"),
                    std::string(reinterpret_cast<const char*>(r.data()) + 4, r.size() - 4));
                break;
            }
        }
        return text;
    }

    std::string sprite_text(uint32_t i, bool always) {
        auto r = img_.record(kChunkSprite, i);
        SpriteModel s;
        s.phases = load_u32(r.data());
        s.directions = load_u32(r.data() + 4);
        s.rest_phases = load_u32(r.data() + 8);
        s.width = load_u16(r.data() + 12);
        s.height = load_u16(r.data() + 14);
        s.delay = load_u32(r.data() + 16);
        s.level = load_u32(r.data() + 20);
        s.step = load_f64(r.data() + 24);
        const uint64_t total = uint64_t{s.phases} * s.directions;
        // A total of zero must stop here, as pictures[0] is read below. With at most 65536
        // pictures and 16-bit sides, the pixel product that follows fits in 64 bits.
        if (total == 0 || total > 65536 || s.width == 0 || s.height == 0)
            return raw_file(kChunkSprite, i);
        if (total * s.width * s.height > kMaxDecodedPixels) return raw_file(kChunkSprite, i);
        std::vector<IndexedImage> pictures;
        for (uint32_t k = 0; k < total; ++k) {
            auto p = img_.sprite_picture(i, k).subspan(4);
            IndexedImage image;
            // One picture that does not re-encode exactly makes the whole sprite raw, since its
            // pictures share one file.
            if (!exact_pixels(p, s.width, s.height, image)) return raw_file(kChunkSprite, i);
            pictures.push_back(std::move(image));
        }
        const bool plain = total == 1 && s.rest_phases == 1 && s.delay == kTickMs && s.level == 1000 &&
                           same_bits(s.step, 8.0) && s.width == 32 && s.height == 32;
        if (plain && !always && pictures[0].pixels == std::vector<uint8_t>(1024, 0)) return "";
        // One file: the phases across, the directions down (direction 0 on top).
        IndexedImage grid{s.width * s.phases, uint32_t{s.height} * s.directions, {}};

        grid.pixels.assign(size_t{grid.width} * grid.height, 0);
        for (uint32_t d = 0; d < s.directions; ++d)
            for (uint32_t p = 0; p < s.phases; ++p) {
                // Pictures are stored direction by direction: with 4 phases, phase 1 of direction
                // 2 is picture 9.
                const IndexedImage& pic = pictures[size_t{d} * s.phases + p];
                // Pixel rows count from the bottom, so direction 0 gets the highest rows. With 3
                // directions of height 32 the bottoms are 64, 32 and 0.
                const uint32_t bottom = grid.height - (d + 1) * s.height;
                for (uint32_t y = 0; y < s.height; ++y)
                    std::memcpy(
                        &grid.pixels[(size_t{bottom} + y) * grid.width + size_t{p} * s.width],
                        &pic.pixels[size_t{y} * s.width], s.width);
            }
        Result<std::string> bytes = indexed_png_bytes(grid);
        if (!reads_back(bytes, grid)) return raw_file(kChunkSprite, i);
        std::string text = add_file(file_name(kChunkSprite, i, ".png"), *bytes);
        // Only settings that differ from those of a plain sprite are written, the same values that
        // `plain` tests above.
        if (s.phases != 1) text += " phases=" + std::to_string(s.phases);
        if (s.directions != 1) text += " directions=" + std::to_string(s.directions);
        if (s.rest_phases != 1) text += " rest=" + std::to_string(s.rest_phases);
        if (s.delay != kTickMs) text += " delay=" + std::to_string(s.delay);
        // The level is shown as signed: a stored 0xffffffff is written as -1.
        if (s.level != 1000) text += " level=" + std::to_string(static_cast<int32_t>(s.level));
        if (!same_bits(s.step, 8.0)) {
            const std::string step = number_text(s.step);
            if (step[0] == '@' || step == "nan" || step.find("inf") != std::string::npos)
                return raw_file(kChunkSprite, i);
            text += " step=" + step;
        }
        return text;
    }

    std::string map_text(uint32_t i, bool always,
                         const std::function<std::string(uint32_t)>& picture_name) {
        auto r = img_.record(kChunkMap, i);
        const uint32_t w = load_u32(r.data()), h = load_u32(r.data() + 4);
        if (!always && w == 1 && h == 1 && load_u32(r.data() + 8) == 0xffffffffu &&
            load_u32(r.data() + 12) == 0)
            return "";
        std::string s = std::to_string(w) + " " + std::to_string(h);
        bool all_empty = true;
        // Each cell takes 8 bytes from offset 8: a picture index, 0xffffffff for none, then a
        // word. If all are blank the size alone is written, as in "3 2".
        for (uint64_t k = 0; k < uint64_t{w} * h; ++k)
            all_empty &= load_u32(r.data() + 8 + 8 * k) == 0xffffffffu &&
                         load_u32(r.data() + 12 + 8 * k) == 0;
        if (all_empty) return s;
        for (uint64_t k = 0; k < uint64_t{w} * h; ++k) {
            const uint32_t p = load_u32(r.data() + 8 + 8 * k),
                           word = load_u32(r.data() + 12 + 8 * k);
            // A 2 x 1 map with a picture called ball and then a blank cell whose word is 5 gives
            // "2 1 ball -1/5".
            s += " " + (p == 0xffffffffu ? std::string("-1") : picture_name(p));
            if (word) s += "/" + std::to_string(word);
        }
        return s;
    }

    const ProgramImage& img_;
    std::vector<std::pair<std::string, std::string>> files_;
    std::set<std::string> used_files_;
    std::string file_stem_;
};

MediaDumper::MediaDumper(const ProgramImage& img) : impl_(std::make_unique<Impl>(img)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
MediaDumper::~MediaDumper() = default;

std::string MediaDumper::text(int chunk, uint32_t i, bool always, const std::string& stem) {
    impl_->file_stem_ = stem;
    std::string t = impl_->media_text(chunk, i, always);
    // The stem is cleared so that it cannot name the file of a later record.
    impl_->file_stem_.clear();
    return t;
}

std::string MediaDumper::map_text(uint32_t i, bool always,
                                  const std::function<std::string(uint32_t)>& picture_name) {
    return impl_->map_text(i, always, picture_name);
}

void MediaDumper::reset() {
    // Both must go: names left in used_files_ would push the next render to suffixes such as _2.
    impl_->files_.clear();
    impl_->used_files_.clear();
}

const std::vector<std::pair<std::string, std::string>>& MediaDumper::files() const {
    return impl_->files_;
}

}  // namespace kv
