/*
 * Encodes an image model into the bytes of a program image. write_image fills one chunk after
 * another, with write_trees and write_texts doing the two that need derived data, then appends the
 * tails, has assemble_image lay out the block and finally patches names and a header word into it.
 * The order matters: the directory records chunk sizes, so chunks must be complete before
 * assembly, while the patches overwrite bytes in place and change no length.
 */
#include "image/image_writer.h"

#include <algorithm>
#include <map>

#include "image/image_assembler.h"
#include "platform/bytes.h"

namespace kv {

// Names are listed in the order of their first use across the trees; emplace reports a repeated
// name as already present, so it is not listed twice.
std::vector<std::string> derive_imports(const ImageModel& model) {
    std::vector<std::string> names;
    std::map<std::string, size_t> seen;
    for (const auto& tree : model.trees)
        for (const TreeLine& line : tree)
            if (line.import_name && seen.emplace(*line.import_name, names.size()).second)
                names.push_back(*line.import_name);
    return names;
}

// Works out the link bits from the depths alone. For depths 0, 1, 1, 0 the first line gets both
// bits (a deeper line follows it, and the last line is its sibling), the second gets the sibling
// bit, and the other two get none. Negative depths count as 0.
std::vector<int32_t> derive_flags(const std::vector<TreeLine>& lines) {
    std::vector<int32_t> bits(lines.size(), 0);
    // The line last seen at each depth that may still get a next sibling: a
    // shallower line ends every open run below it.
    std::vector<long> last_at_depth;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t depth = static_cast<size_t>(std::max(lines[i].depth, 0));
        if (i > 0 && static_cast<size_t>(std::max(lines[i - 1].depth, 0)) < depth)
            bits[i - 1] |= kHasChildren;
        // Dropping the deeper entries keeps a line from being linked to one under an earlier
        // parent. Depths that were skipped are filled with -1, meaning no line there.
        if (last_at_depth.size() > depth + 1) last_at_depth.resize(depth + 1);
        if (last_at_depth.size() <= depth) last_at_depth.resize(depth + 1, -1);
        if (last_at_depth[depth] >= 0)
            bits[static_cast<size_t>(last_at_depth[depth])] |= kHasNextSibling;
        last_at_depth[depth] = static_cast<long>(i);
    }
    std::vector<int32_t> flags(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line with links of 0 or more supplies the two low bits itself, overriding the derived
        // ones; the other flag bits come from the item unchanged.
        const int32_t b = lines[i].links >= 0 ? (lines[i].links & 3) : bits[i];
        flags[i] = (lines[i].item.flags & ~3) | b;
    }
    return flags;
}

namespace {

void put_record(std::string& out, const std::string& bytes) {
    put_u32(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

void write_trees(const ImageModel& model, ChunkSet& chunks) {
    const std::vector<std::string> imports = model.imports ? *model.imports : derive_imports(model);
    std::map<std::string, int32_t> import_index;
    // If a given import list repeats a name, emplace keeps the first index.
    for (size_t i = 0; i < imports.size(); ++i)
        import_index.emplace(imports[i], static_cast<int32_t>(i));
    ChunkData& import = chunks[kChunkImport];
    for (const std::string& name : imports) {
        // The length is stored in one byte, so a longer name is cut to 255 bytes.
        const size_t n = std::min<size_t>(name.size(), 255);
        put_u8(import.bytes, static_cast<uint8_t>(n));
        import.bytes.append(name, 0, n);
    }
    import.count = static_cast<uint32_t>(imports.size());

    for (int t = 0; t < 3; ++t) {
        const auto& lines = model.trees[t];
        const std::vector<int32_t> flags = derive_flags(lines);
        ChunkData& chunk = chunks[kTreeChunkIds[t]];
        for (size_t i = 0; i < lines.size(); ++i) {
            TreeItem item = lines[i].item;
            item.flags = flags[i];
            if (lines[i].import_name) {
                auto it = import_index.find(*lines[i].import_name);
                // A name can be absent only when the model brings its own import list; the item
                // then gets index -1.
                item.index = it == import_index.end() ? -1 : it->second;
            }
            put_tree_item(chunk.bytes, item);
        }
        chunk.count = static_cast<uint32_t>(lines.size());
    }
}

void write_texts(const ImageModel& model, ChunkData& chunk) {
    for (const TextBlockModel& block : model.text_blocks) {
        put_u32(chunk.bytes, block.language_id);
        put_u32(chunk.bytes, block.code_page);
        // Each language block gets exactly text_count records: missing texts become empty ones and
        // surplus texts are left out, so an index means the same text in every block.
        for (uint32_t i = 0; i < model.text_count; ++i) {
            std::string text = i < block.texts.size() ? block.texts[i] : std::string();
            if (model.scrambled)
                for (char& c : text)
                    c = static_cast<char>(unscramble(static_cast<uint8_t>(c)));
            put_record(chunk.bytes, text);
        }
    }
    // The count is per block, not the total: 3 blocks of 10 texts store 30 records, a count of 10
    // and 3 in extra[1].
    chunk.count = model.text_count;
    chunk.extra[1] = static_cast<uint32_t>(model.text_blocks.size());
}

}  // namespace

std::string write_image(const ImageModel& model) {
    ChunkSet chunks;
    // This comes first because write_texts later replaces one of these words with the number of
    // blocks.
    for (int n = 0; n < kChunkCount; ++n)
        chunks[n].extra = model.extra[n];
    write_trees(model, chunks);

    chunks[kChunkClass].bytes = model.class_bytes;
    chunks[kChunkClass].count = model.class_count;
    chunks[kChunkStruc].bytes = model.struc_bytes;
    chunks[kChunkStruc].count = model.struc_count;

    for (double d : model.reals)
        put_f64(chunks[kChunkReal].bytes, d);
    chunks[kChunkReal].count = static_cast<uint32_t>(model.reals.size());

    write_texts(model, chunks[kChunkText]);

    for (uint8_t b : model.logics)
        put_u8(chunks[kChunkBool].bytes, b);
    chunks[kChunkBool].count = static_cast<uint32_t>(model.logics.size());

    for (const std::string& p : model.pictures)
        put_record(chunks[kChunkPicture].bytes, p);
    chunks[kChunkPicture].count = static_cast<uint32_t>(model.pictures.size());

    std::string& maps = chunks[kChunkMap].bytes;
    for (const MapModel& m : model.maps) {
        put_u32(maps, m.width);
        put_u32(maps, m.height);
        // The size fields decide how many cells are written, whatever the list holds: 4 by 3 gives
        // 12 cells, the missing ones as zero pairs. Widening to size_t keeps the product from
        // wrapping at 32 bits.
        const size_t cells = size_t{m.width} * m.height;
        for (size_t k = 0; k < cells; ++k) {
            auto cell = k < m.cells.size() ? m.cells[k] : std::pair<uint32_t, uint32_t>{0, 0};
            put_u32(maps, cell.first);
            put_u32(maps, cell.second);
        }
    }
    chunks[kChunkMap].count = static_cast<uint32_t>(model.maps.size());

    std::string& backgrounds = chunks[kChunkBackground].bytes;
    for (const BackgroundModel& b : model.backgrounds) {
        put_u32(backgrounds, b.width);
        put_u32(backgrounds, b.height);
        put_record(backgrounds, b.data);
    }
    chunks[kChunkBackground].count = static_cast<uint32_t>(model.backgrounds.size());

    std::string& sprites = chunks[kChunkSprite].bytes;
    for (const SpriteModel& s : model.sprites) {
        put_u32(sprites, s.phases);
        put_u32(sprites, s.directions);
        put_u32(sprites, s.rest_phases);
        put_u16(sprites, s.width);
        put_u16(sprites, s.height);
        put_u32(sprites, s.delay);
        put_u32(sprites, s.level);
        put_f64(sprites, s.step);
        // One picture record is written per phase and direction, so 4 phases and 8 directions give
        // 32; missing pictures become empty records. rest_phases adds none.
        const size_t total = size_t{s.phases} * s.directions;
        for (size_t k = 0; k < total; ++k)
            put_record(sprites, k < s.pictures.size() ? s.pictures[k] : std::string());
    }
    chunks[kChunkSprite].count = static_cast<uint32_t>(model.sprites.size());

    std::string& sounds = chunks[kChunkSound].bytes;
    for (const SoundModel& s : model.sounds) {
        // put_record does not fit here, since the format fields stand between the size and the
        // sound's bytes.
        put_u32(sounds, static_cast<uint32_t>(s.data.size()));
        put_u32(sounds, s.rate);
        put_u16(sounds, s.format_tag);
        put_u8(sounds, s.channels);
        put_u8(sounds, s.bits);
        sounds += s.data;
    }
    chunks[kChunkSound].count = static_cast<uint32_t>(model.sounds.size());

    for (const std::string& m : model.music)
        put_record(chunks[kChunkMusic].bytes, m);
    chunks[kChunkMusic].count = static_cast<uint32_t>(model.music.size());

    for (const auto& entry : model.palette)
        chunks[kChunkPalette].bytes.append(reinterpret_cast<const char*>(entry.data()), 4);
    chunks[kChunkPalette].count = static_cast<uint32_t>(model.palette.size());

    // Tails add to the chunk sizes in the directory but not to the counts set above.
    for (int n = 0; n < kChunkCount; ++n)
        chunks[n].bytes += model.tails[n];
    std::string block = assemble_image(chunks, model.scrambled);
    for (int n = 0; n < kChunkCount; ++n)
        if (model.names[n]) {
            // Padding or cutting to exactly 8 characters keeps the block's length and so the place
            // of everything after the name. The 8 added to the entry's offset skips its size and
            // count words.
            std::string name = *model.names[n];
            name.resize(8, ' ');
            block.replace(kImageHeaderBytes + n * kDirectoryEntryBytes + 8, 8, name);
        }
    // Replaces the zero word that assemble_image wrote after the magic, lowest byte first:
    // 0x01020304 is stored as 04 03 02 01.
    block[4] = static_cast<char>(model.header_word1 & 0xff);
    block[5] = static_cast<char>((model.header_word1 >> 8) & 0xff);
    block[6] = static_cast<char>((model.header_word1 >> 16) & 0xff);
    block[7] = static_cast<char>((model.header_word1 >> 24) & 0xff);
    return block;
}

}  // namespace kv
