/*
 * Builds the top lines of a source by comparing each part of the image with its default and
 * writing what differs, so a standard image gives little more than its languages line. chunk_lines
 * goes through the chunk directory once and asks used_bytes how far the records of a chunk reach,
 * so that bytes stored after them survive as a tail. The import list and the palette follow as
 * blocks of their own. Nothing is kept between calls.
 */
#include "tools/source/dump_chunks.h"

#include <cstring>
#include <span>

#include "image/image_writer.h"
#include "platform/bytes.h"
#include "process/language.h"
#include "tools/media_files.h"
#include "tools/source/language.h"
#include "tools/source/literals.h"

namespace kv {

namespace {

std::string hex_bytes(std::span<const uint8_t> bytes) {
    return hex_text({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Bytes of chunk c that its records take, from its start.
uint32_t used_bytes(const ProgramImage& img, int c) {
    const ChunkEntry& e = img.chunk(c);
    switch (c) {
        // An import name takes its characters plus one byte, so the names "num" and "case" use 4 +
        // 5 = 9 bytes.
        case kChunkImport: {
            uint64_t n = 0;
            for (uint32_t i = 0; i < e.count; ++i)
                n += 1 + img.import_name(i).size();
            return static_cast<uint32_t>(n);
        }
        case kChunkGlobal:
        case kChunkLocal:
        case kChunkProgram:
            return e.count * kTreeItemBytes;
        case kChunkReal:
            return e.count * 8;
        case kChunkBool:
            return e.count;
        case kChunkPalette:
            return e.count * kPaletteEntryBytes;
        case kChunkText: {
            // Each language block has an 8-byte head, then 4 bytes plus the characters for each
            // text. The count is the same for every block, and with no blocks the sum is 0.
            uint64_t n = 0;
            for (size_t b = 0; b < img.text_blocks().size(); ++b) {
                n += 8;
                for (uint32_t i = 0; i < e.count; ++i)
                    n += 4 + img.text(static_cast<uint32_t>(b), i).size();
            }
            return static_cast<uint32_t>(n);
        }
        case kChunkClass:
        case kChunkStruc:
            return e.size;
        // Records here vary in size, so the end of the last one, measured from the chunk's start,
        // gives the length. With no records there is no last one to ask for, hence the early 0.
        default: {
            if (e.count == 0) return 0;
            auto last = img.record(c, e.count - 1);
            return static_cast<uint32_t>(last.data() + last.size() -
                                         (img.block().data() + e.offset));
        }
    }
}

}  // namespace

std::string chunk_lines(const ProgramImage& img, bool explicit_imports) {
    std::string h;
    const auto& blocks = img.text_blocks();
    if (blocks.empty()) {
        h += "languages none\n";
    } else {
        h += "languages";
        for (size_t b = 0; b < blocks.size(); ++b) {
            h += " " + language_tag(blocks[b].language_id);
            if (blocks[b].code_page != code_page_of_language(blocks[b].language_id))
                h += "=" + std::to_string(blocks[b].code_page);
        }
        h += "\n";
    }
    if (img.scrambled()) h += "scrambled\n";
    const uint32_t word1 = load_u32(img.block().data() + 4);
    if (word1) h += "header word1=" + std::to_string(word1) + "\n";
    for (int c = 0; c < kChunkCount; ++c) {
        auto extra = img.chunk(c).extra;
        // The second extra word of TEXT is cleared before the comparison and written as 0, so a
        // value there never causes a line by itself.
        if (c == kChunkText) extra[1] = 0;
        std::string line;
        if (extra != std::array<uint32_t, 4>{})
            line += " extra=" + std::to_string(extra[0]) + "," +
                    std::to_string(c == kChunkText ? 0 : extra[1]) + "," +
                    std::to_string(extra[2]) + "," + std::to_string(extra[3]);
        const std::string stored(reinterpret_cast<const char*>(img.block().data()) +
                                     kImageHeaderBytes + c * kDirectoryEntryBytes + 8,
                                 8);
        if (stored != kChunkNames[c]) line += " name=" + quote_text(stored, true);
        const uint32_t used = used_bytes(img, c);
        // A chunk of 12 bytes whose records take 10 gets its last 2 bytes as hex. CLASS and STRUC
        // are left out because their whole content is written below.
        if (c != kChunkClass && c != kChunkStruc && used < img.chunk(c).size)
            line += " tail=\"" + hex_bytes(img.chunk_bytes(c).subspan(used)) + "\"";
        if (c == kChunkText && blocks.empty() && img.count(c))
            line += " count=" + std::to_string(img.count(c));
        if (c == kChunkClass || c == kChunkStruc) {
            if (img.count(c)) line += " count=" + std::to_string(img.count(c));
            auto bytes = img.chunk_bytes(c);
            if (!bytes.empty()) line += " bytes=\"" + hex_bytes(bytes) + "\"";
        }
        if (!line.empty()) {
            // Only the part of the name before its first space is written; without a space, find
            // gives npos and substr keeps the whole name.
            std::string name = kChunkNames[c];
            h += "chunk " + name.substr(0, name.find(' ')) + line + "\n";
        }
    }
    if (explicit_imports) {
        h += "imports\n";
        for (uint32_t i = 0; i < img.count(kChunkImport); ++i)
            h += "  " + quote_text(img.import_name(i), true) + "\n";
    }
    const auto palette = palette_chunk_entries();
    auto bytes = img.chunk_bytes(kChunkPalette);
    bool standard =
        img.count(kChunkPalette) == palette.size() && bytes.size() == palette.size() * 4;
    // The size test above keeps memcmp inside the chunk, and the loop ends at the first entry that
    // differs.
    for (size_t i = 0; standard && i < palette.size(); ++i)
        standard = std::memcmp(bytes.data() + 4 * i, palette[i].data(), 4) == 0;
    if (!standard) {
        if (img.count(kChunkPalette) == 0) {
            h += "palette none\n";
        } else {
            h += "palette\n";
            for (uint32_t i = 0; i < img.count(kChunkPalette); ++i) {
                const uint8_t* p = bytes.data() + 4 * i;
                h += "  " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                     std::to_string(p[2]) + " " + std::to_string(p[3]) + "\n";
            }
        }
    }
    return h;
}

}  // namespace kv
