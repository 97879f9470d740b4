/*
 * Checks a program image once and notes where its variable-length parts lie, so that later reads
 * need only index arithmetic. ProgramImage::read hands the block to an ImageChecker, which places
 * the chunks from the directory, then walks their records and fills the image's offset tables; the
 * first fault ends the walk and becomes the failure. The accessors rely on those tables and, apart
 * from import_name, test no index, so callers must stay within the counts. An image only refers to
 * its block, which must outlive it.
 */
#include "image/program_image.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace kv {

// Indexed by ChunkId, so the order must follow that enum.
const char* const kChunkNames[kChunkCount] = {
    "IMPORT  ", "CLASS   ", "GLOBAL  ", "LOCAL   ", "PROGRAM ", "STRUC   ", "REAL    ", "TEXT    ",
    "BOOL    ", "PICTURE ", "MAP     ", "BACKGRND", "SPRITE  ", "SOUND   ", "MUSIC   ", "PALETTE ",
};

namespace {
// Cuts the blank padding for messages. "BACKGRND" has no blank: find gives npos and substr keeps
// all 8 letters.
std::string chunk_label(int n) {
    std::string name = kChunkNames[n];
    return name.substr(0, name.find(' '));
}
}  // namespace

// Walks every chunk once, recording where its records are. All arithmetic is
// 64-bit so that no count or length from the block can wrap around.
class ImageChecker {
  public:
    explicit ImageChecker(ProgramImage& image) : img_(image) {}

    // Good for one call per image, since the walk appends to the image's tables.
    Result<void> check() {
        if (!run()) return failure(error_);
        return {};
    }

  private:
    // The checks, each false after fail() has said why.
    bool run() {
        const auto block = img_.block_;
        if (block.size() < kMinImageBytes) return fail("too small to be a program image");
        const uint8_t* b = block.data();
        if (std::memcmp(b, kMagicPlain.data(), 4) == 0) {
            img_.scrambled_ = false;
        } else if (std::memcmp(b, kMagicScrambled.data(), 4) == 0) {
            img_.scrambled_ = true;
        } else {
            return fail("not a program image (wrong magic)");
        }
        // The minimum tested above is 500 bytes, less than the 528 of header and directory, so a
        // 510-byte block with a good magic word is stopped here, before the directory is loaded.
        if (block.size() < kImageDataOffset) return fail("the chunk directory runs past the end");
        uint64_t at = load_u32(b + 8);  // header size: where the first chunk's data begin
        for (int n = 0; n < kChunkCount; ++n) {
            const uint8_t* e = b + kImageHeaderBytes + n * kDirectoryEntryBytes;
            ChunkEntry& c = img_.chunks_[n];
            c.size = load_u32(e);
            c.count = load_u32(e + 4);
            for (int k = 0; k < 4; ++k)
                c.extra[k] = load_u32(e + 16 + 4 * k);
            // A chunk may end exactly at the block's end: with 1000 bytes and a chunk at 528, size
            // 472 passes and 473 fails.
            if (at + c.size > block.size())
                return fail("chunk " + chunk_label(n) + " runs past the end of the image");
            c.offset = static_cast<uint32_t>(at);
            at += c.size;
        }
        // Needs every chunk's offset and size from the loop above. The order only decides which
        // fault is reported first; CLASS and STRUC get no check beyond their bounds.
        return check_import() && check_fixed(kChunkGlobal, kTreeItemBytes) &&
               check_fixed(kChunkLocal, kTreeItemBytes) &&
               check_fixed(kChunkProgram, kTreeItemBytes) && check_fixed(kChunkReal, 8) &&
               check_text() && check_fixed(kChunkBool, 1) && check_length_records(kChunkPicture) &&
               check_maps() && check_backgrounds() && check_sprites() && check_sounds() &&
               check_length_records(kChunkMusic) && check_fixed(kChunkPalette, kPaletteEntryBytes);
    }

    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }
    bool fail_record(int n, uint64_t i) {
        return fail("record " + std::to_string(i) + " of chunk " + chunk_label(n) +
                    " runs past the end of its chunk");
    }
    uint64_t end_of(int n) const { return uint64_t{img_.chunks_[n].offset} + img_.chunks_[n].size; }
    // Tests nothing itself: call fits() before reading through the pointer.
    const uint8_t* at(uint64_t offset) const { return img_.block_.data() + offset; }
    // True when `bytes` more bytes from `pos` stay inside chunk n.
    bool fits(int n, uint64_t pos, uint64_t bytes) const { return pos + bytes <= end_of(n); }

    // Bytes left over after the last record are accepted. The record reported is the first that
    // doesn't fit: 4 records of 32 bytes in a chunk of 100 give record 3.
    bool check_fixed(int n, uint64_t record_bytes) {
        const ChunkEntry& c = img_.chunks_[n];
        if (uint64_t{c.count} * record_bytes > c.size) return fail_record(n, c.size / record_bytes);
        return true;
    }

    bool check_import() {
        const ChunkEntry& c = img_.chunks_[kChunkImport];
        uint64_t pos = c.offset;
        // A name takes at least its length byte, so the chunk's size caps the reservation when a
        // damaged count is huge.
        img_.import_names_.reserve(std::min<uint64_t>(c.count, c.size));
        for (uint64_t i = 0; i < c.count; ++i) {
            // The order matters: the length byte is read only once it is known to lie in the
            // chunk. A length of 5 at offset 100 puts the next name at 106.
            if (!fits(kChunkImport, pos, 1) || !fits(kChunkImport, pos + 1, *at(pos)))
                return fail_record(kChunkImport, i);
            img_.import_names_.push_back(static_cast<uint32_t>(pos));
            pos += 1 + *at(pos);
        }
        return true;
    }

    bool check_text() {
        const ChunkEntry& c = img_.chunks_[kChunkText];
        uint64_t pos = c.offset;
        const uint64_t blocks = c.extra[1];
        // Without a language block nothing holds the texts: a count beyond
        // the image's own size can only be damage (and would make the loader
        // allocate a text for each).
        if (blocks == 0 && c.count > img_.block_.size())
            return fail("chunk TEXT counts " + std::to_string(c.count) +
                        " texts but holds no language block");
        for (uint64_t b = 0; b < blocks; ++b) {
            if (!fits(kChunkText, pos, 8))
                return fail("language block " + std::to_string(b) +
                            " of chunk TEXT runs past its end");
            TextBlock block;
            block.language_id = load_u32(at(pos));
            block.code_page = load_u32(at(pos + 4));
            pos += 8;
            // Each text needs at least its length word, so this bounds the reservation below. The
            // subtraction can't wrap, because the 8-byte block head has just been found to fit.
            if (uint64_t{c.count} * 4 > end_of(kChunkText) - pos) return fail_record(kChunkText, 0);
            block.texts.reserve(c.count);
            for (uint64_t i = 0; i < c.count; ++i) {
                if (!fits(kChunkText, pos, 4) || !fits(kChunkText, pos + 4, load_u32(at(pos))))
                    return fail_record(kChunkText, i);
                // Keeps the offset of the length word, not of the text, since text() reads the
                // length again from there.
                block.texts.push_back(static_cast<uint32_t>(pos));
                pos += 4 + uint64_t{load_u32(at(pos))};
            }
            img_.text_blocks_.push_back(std::move(block));
        }
        return true;
    }

    // Records with a fixed head whose last word (or a computed size) tells
    // how many bytes follow. `body` returns the record's total size, or a
    // value past the chunk when the head itself does not fit.
    template <class Body>
    bool check_records(int n, uint64_t min_head, Body body) {
        const ChunkEntry& c = img_.chunks_[n];
        // Bounds both reservations by what the chunk could hold at the smallest record size.
        if (uint64_t{c.count} * min_head > c.size) return fail_record(n, c.size / min_head);
        auto& starts = img_.records_[n];
        auto& ends = img_.ends_[n];
        starts.reserve(c.count);
        ends.reserve(c.count);
        uint64_t pos = c.offset;
        for (uint64_t i = 0; i < c.count; ++i) {
            if (!fits(n, pos, min_head)) return fail_record(n, i);
            uint64_t size = body(pos, i);
            // UINT64_MAX must be tested before fits(), where adding it to pos would wrap. If the
            // body has already called fail(), its more exact reason is kept.
            if (size == UINT64_MAX || !fits(n, pos, size))
                return error_.empty() ? fail_record(n, i) : false;
            starts.push_back(static_cast<uint32_t>(pos));
            pos += size;
            ends.push_back(static_cast<uint32_t>(pos));
        }
        return true;
    }

    bool check_length_records(int n) {
        return check_records(
            n, 4, [&](uint64_t pos, uint64_t) { return 4 + uint64_t{load_u32(at(pos))}; });
    }

    bool check_maps() {
        return check_records(kChunkMap, 8, [&](uint64_t pos, uint64_t i) -> uint64_t {
            // The product of two 32-bit sides fits in 64 bits. Sides of 4096 by 4096 give exactly
            // the permitted 16777216 cells; a side of 0 gives a record of 8 bytes.
            uint64_t cells = uint64_t{load_u32(at(pos))} * load_u32(at(pos + 4));
            if (cells > kMostMapCells) {
                fail("record " + std::to_string(i) + " of chunk MAP has " +
                     std::to_string(cells) + " cells, more than the " +
                     std::to_string(kMostMapCells) + " a map may have");
                return UINT64_MAX;
            }
            // A coarse test that counts the head's 8 bytes as room too: with 64 bytes left, 8
            // cells pass here, but their size of 72 is then refused in check_records.
            if (cells > (end_of(kChunkMap) - pos) / 8) return UINT64_MAX;
            return 8 + cells * 8;
        });
    }

    bool check_backgrounds() {
        return check_records(kChunkBackground, 12, [&](uint64_t pos, uint64_t) {
            // The data length is the third word of the head, after which the data follow.
            return 12 + uint64_t{load_u32(at(pos + 8))};
        });
    }

    bool check_sounds() {
        return check_records(kChunkSound, kSoundHeadBytes, [&](uint64_t pos, uint64_t) {
            return kSoundHeadBytes + uint64_t{load_u32(at(pos))};
        });
    }

    bool check_sprites() {
        auto& pictures = img_.sprite_pictures_;
        return check_records(
            kChunkSprite, kSpriteHeaderBytes, [&](uint64_t pos, uint64_t) -> uint64_t {
                uint64_t total = uint64_t{load_u32(at(pos))} * load_u32(at(pos + 4));
                uint64_t p = pos + kSpriteHeaderBytes;
                // Each picture has at least a 4-byte length word, so a damaged product of the two
                // head words is refused before the reservation.
                if (total > (end_of(kChunkSprite) - p) / 4) return UINT64_MAX;
                std::vector<uint32_t> offsets;
                offsets.reserve(total);
                for (uint64_t k = 0; k < total; ++k) {
                    if (!fits(kChunkSprite, p, 4) || !fits(kChunkSprite, p + 4, load_u32(at(p))))
                        return UINT64_MAX;
                    offsets.push_back(static_cast<uint32_t>(p));
                    p += 4 + uint64_t{load_u32(at(p))};
                }
                // Added even when the sprite has no pictures, so that entry s here stays in step
                // with sprite record s.
                pictures.push_back(std::move(offsets));
                return p - pos;
            });
    }

    ProgramImage& img_;
    // Empty until the first failure; check_records depends on that.
    std::string error_;
};

Result<ProgramImage> ProgramImage::read(std::span<const uint8_t> block) {
    ProgramImage image;
    image.block_ = block;
    // On failure the partly filled image is dropped and only the reason is returned.
    if (Result<void> checked = ImageChecker(image).check(); !checked) return checked.failure();
    return image;
}

// An index past the table gives an empty view. Otherwise the view points into the block and has no
// closing zero.
std::string_view ProgramImage::import_name(uint32_t i) const {
    if (i >= import_names_.size()) return {};
    const uint8_t* p = block_.data() + import_names_[i];
    return {reinterpret_cast<const char*>(p + 1), *p};
}

// Meant for the chunks checked with kTreeItemBytes: GLOBAL, LOCAL and PROGRAM. The values are
// listed in TreeItem's field order, so the two must change together.
TreeItem ProgramImage::tree_item(int chunk, uint32_t i) const {
    const uint8_t* p = block_.data() + chunks_[chunk].offset + uint64_t{i} * kTreeItemBytes;
    return {load_i32(p),      load_i32(p + 4),  load_i32(p + 8),  load_i32(p + 12),
            load_i32(p + 16), load_i32(p + 20), load_i32(p + 24), load_i32(p + 28)};
}

double ProgramImage::real(uint32_t i) const {
    return load_f64(block_.data() + chunks_[kChunkReal].offset + uint64_t{i} * 8);
}

// Any nonzero byte counts as true.
bool ProgramImage::logic(uint32_t i) const {
    return block_[chunks_[kChunkBool].offset + i] != 0;
}

// Leaves out the length word, unlike sprite_picture, which keeps it in front of the bytes.
std::span<const uint8_t> ProgramImage::text(uint32_t b, uint32_t i) const {
    uint32_t pos = text_blocks_[b].texts[i];
    return block_.subspan(pos + 4, load_u32(block_.data() + pos));
}

// Works only for chunks that went through check_records; for the others both tables are empty.
std::span<const uint8_t> ProgramImage::record(int chunk, uint32_t i) const {
    uint32_t start = records_[chunk][i];
    return block_.subspan(start, ends_[chunk][i] - start);
}

std::span<const uint8_t> ProgramImage::sprite_picture(uint32_t s, uint32_t k) const {
    uint32_t pos = sprite_pictures_[s][k];
    return block_.subspan(pos, 4 + load_u32(block_.data() + pos));
}

// One object for the whole run, created empty on the first call; the reference lets start-up
// assign the image that was read.
ProgramImage& running_image() {
    static ProgramImage image;
    return image;
}

}  // namespace kv
