/*
 * Fills the runtime's value tables from a checked program image and derives a record for each tree
 * item. load_program runs the steps in a fixed order: the tables come first, because the tree
 * steps take list sizes from the text table and list indexes from the number table, and expanding
 * global lists appends copies to these tables. Each tree is then read and given its structure, on
 * which the later steps for lists, local offsets and sprite properties rely. The trees and the map
 * from language rows to text blocks are shared state of the whole runtime; pick_text_constants
 * reads that map, so it can run again after loading.
 */
#include "image/loader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/audio_media.h"
#include "core/catalogue.h"
#include "core/values.h"
#include "graphics/media.h"
#include "graphics/media_tables.h"
#include "library/integer_operand.h"
#include "library/number_text.h"
#include "library/text_table.h"
#include "platform/bytes.h"
#include "process/language.h"

namespace kv {

namespace {

// The text block of each language row. It starts at -1 and not at 0, because 0 is the index of the
// first block.
std::array<int32_t, kLanguageCount> blocks_by_row = [] {
    std::array<int32_t, kLanguageCount> a{};
    a.fill(-1);
    return a;
}();

ProgramTree tree;

// --- constants and media --------------------------------------------------------

void load_numbers(const ProgramImage& image) {
    for (uint32_t i = 0; i < image.count(kChunkReal); ++i)
        number_table().append(image.real(i));
}

void load_logic(const ProgramImage& image) {
    for (uint32_t i = 0; i < image.count(kChunkBool); ++i)
        logic_table().append(static_cast<uint8_t>(image.logic(i) ? 1 : 0));
}

// Each picture is passed on from the start of its record, that is, from its length word.
void load_pictures(const ProgramImage& image) {
    for (uint32_t i = 0; i < image.count(kChunkPicture); ++i)
        picture_table().append(image_picture(image.record(kChunkPicture, i).data()));
    // An image without pictures still gets one tile of zero bytes, so that index 0 exists for the
    // default map in load_maps.
    if (picture_table().count() == 0) {
        Picture blank = new_picture();
        std::fill_n(blank->data, kTilePixels, uint8_t{0});
        picture_table().append(blank);
    }
}

// Needs the pictures loaded first, since each cell's picture index is resolved here and not when
// the map is used.
void load_maps(const ProgramImage& image) {
    for (uint32_t i = 0; i < image.count(kChunkMap); ++i) {
        auto record = image.record(kChunkMap, i);
        int64_t width = load_u32(record.data()), height = load_u32(record.data() + 4);
        // ImageChecker has bounded this product by the chunk's size, so it cannot overflow. It is
        // taken before the sides may be set to 1, so a map without cells still copies none.
        const int64_t cells_in_record = width * height;
        // A side of 0 stores no cell; only a damaged image has one, and its
        // other side may then be anything: such a map is 1 x 1.
        if (cells_in_record == 0) width = height = 1;
        Map map = new_map(static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)),
                          static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX)));
        // The smaller of the two cell counts, so that neither the record nor the new map is
        // overrun, whatever sides new_map gave it.
        const int64_t stored =
            std::min<int64_t>(cells_in_record, int64_t{map->width} * map->height);
        for (int64_t k = 0; k < stored; ++k) {
            // The cells follow the 8 bytes of width and height, and each takes 8 bytes: cell 2 has
            // its picture index at byte 24 and its parameter at byte 28.
            const uint8_t* cell = record.data() + 8 + 8 * k;
            map->cells[k].picture = picture_at(load_u32(cell));
            map->cells[k].parameter = load_u32(cell + 4);
        }
        map_table().append(std::move(map));
    }
    // An image without maps gets one of 15 x 10, all 150 cells showing picture 0.
    if (map_table().count() == 0) {
        Map map = new_map(15, 10);
        for (int32_t k = 0; k < 150; ++k)
            map->cells[k].picture = picture_at(0);
        map_table().append(std::move(map));
    }
}

void load_backgrounds(const ProgramImage& image) {
    for (uint32_t i = 0; i < image.count(kChunkBackground); ++i) {
        auto record = image.record(kChunkBackground, i);
        // Only the low 16 bits of each side count. The pixels are passed from byte 8 on, where
        // their length word stands.
        background_table().append(image_background(
            static_cast<int32_t>(load_u32(record.data()) & 0xffff),
            static_cast<int32_t>(load_u32(record.data() + 4) & 0xffff), record.data() + 8));
    }
}

void load_sprites(const ProgramImage& image) {
    for (uint32_t i = 0; i < image.count(kChunkSprite); ++i) {
        const uint8_t* head = image.record(kChunkSprite, i).data();
        uint32_t phases = load_u32(head), directions = load_u32(head + 4);
        const uint64_t pictures_in_record = uint64_t{phases} * directions;
        // As for maps: a count of 0 stores no picture, and only a damaged
        // image has one.
        if (pictures_in_record == 0) phases = directions = 1;
        const int32_t width = load_u16(head + 12), height = load_u16(head + 14);
        SpriteLooks looks =
            new_sprite_looks(static_cast<int32_t>(std::min<uint32_t>(phases, INT32_MAX)),
                             static_cast<int32_t>(std::min<uint32_t>(directions, INT32_MAX)));
        // Kept within 1 and the number of phases: with 4 phases, a stored 9 becomes 4 and a stored
        // 0 becomes 1. Without the cap at INT32_MAX a huge count would turn negative and end up as
        // 1 instead of the number of phases.
        looks->rest_phases =
            std::clamp(static_cast<int32_t>(std::min<uint32_t>(load_u32(head + 8), INT32_MAX)), 1,
                       looks->phases);
        looks->delay = load_i32(head + 16);
        looks->level = load_i32(head + 20);
        looks->step = load_f64(head + 24);
        // Uses the record's own product, which is still 0 for a sprite without pictures although
        // its looks are made 1 x 1.
        const uint64_t stored =
            std::min<uint64_t>(pictures_in_record, uint64_t(looks->phases) * looks->directions);
        for (uint64_t k = 0; k < stored; ++k)
            looks->pictures[k] = image_background(
                width, height, image.sprite_picture(i, static_cast<uint32_t>(k)).data());
        SpriteObject& object = sprite_table().append();
        object.looks = std::move(looks);
    }
    // The two figures, sprites 0 and 1, always exist.
    while (sprite_table().count() < 2)
        sprite_table().append();
}

void load_sounds(const ProgramImage& image) {
    for (uint32_t i = 0; i < image.count(kChunkSound); ++i) {
        const uint8_t* head = image.record(kChunkSound, i).data();
        const int32_t size = static_cast<int32_t>(std::min<uint32_t>(load_u32(head), INT32_MAX));
        const int32_t format = load_u16(head + 8);
        const uint8_t* data = head + kSoundHeadBytes;
        // A compressed format's descriptor (18 bytes and its extra bytes) opens
        // the data; a descriptor longer than the data is cut to them.
        int32_t header = 0;
        // With 50 bytes of data, 32 extra bytes give a descriptor of 18 + 32 = 50; with only 40
        // bytes it is cut to 40. Below 18 bytes the count of extra bytes at byte 16 is not read,
        // and all the data count as descriptor.
        if (format != kWaveFormatPcm)
            header = size >= kWaveFormatHeaderBytes
                         ? std::min(size, kWaveFormatHeaderBytes + int32_t{load_u16(data + 16)})
                         : size;
        // The mask clears the top bit of the rate, so that the signed value cannot be negative.
        sound_table().append(image_sound(size, static_cast<int32_t>(load_u32(head + 4) & INT32_MAX),
                                         format, head[10], head[11], header, data));
    }
}

void load_music(const ProgramImage& image) {
    for (uint32_t i = 0; i < image.count(kChunkMusic); ++i) {
        auto record = image.record(kChunkMusic, i);
        // The record opens with its 4-byte length word, which is left out of both the size and the
        // data.
        music_table().append(
            image_music(static_cast<int32_t>(record.size() - 4), record.data() + 4));
    }
}

// --- the tree ---------------------------------------------------------------------

void read_chunk(const ProgramImage& image, int n, TreeChunk& chunk) {
    // The derived records go too, as they belong to the old items. They stay empty until
    // derive_structure makes one for each item.
    chunk.items.clear();
    chunk.info.clear();
    chunk.items.reserve(image.count(n));
    for (uint32_t i = 0; i < image.count(n); ++i)
        chunk.items.push_back(image.tree_item(n, i));
}

// The number of table entries a variable takes up: the size of its list, or 1 outside a list.
int32_t element_count(const ItemInfo& info) {
    ListTable& lists = list_table();
    return lists.contains(info.list) ? lists[info.list].size : 1;
}

// Appends n copies of a global's initial value (entry `first` of its type's
// table; the empty value when outside it) and returns the first copy's index.
template <class Table>
int32_t append_copies_of(Table& table, int32_t first, int32_t n) {
    // The copies are appended in one run, so element k of the list is found at this index plus k.
    const int32_t at = table.count();
    if (table.contains(first))
        table.append_copies(first, n);
    else
        for (int32_t c = 0; c < n; ++c)
            table.append();
    return at;
}

// Every type without a case of its own lands in the music table, so the id must be one that
// is_value_type accepts.
int32_t append_list_copies(int32_t id, int32_t first, int32_t n) {
    switch (declared_type(id)) {
        case ResultType::kNumber:
            return append_copies_of(number_table(), first, n);
        case ResultType::kLogic:
            return append_copies_of(logic_table(), first, n);
        case ResultType::kText:
            return append_copies_of(text_table(), first, n);
        case ResultType::kPicture:
            return append_copies_of(picture_table(), first, n);
        case ResultType::kMap:
            return append_copies_of(map_table(), first, n);
        case ResultType::kBackground:
            return append_copies_of(background_table(), first, n);
        case ResultType::kSprite:
            return append_copies_of(sprite_table(), first, n);
        case ResultType::kSound:
            return append_copies_of(sound_table(), first, n);
        default:
            return append_copies_of(music_table(), first, n);
    }
}

}  // namespace

ProgramTree& program_tree() {
    return tree;
}

int32_t language_block(int row) {
    return blocks_by_row[row];
}

bool is_value_type(int32_t id) {
    const ElementRow* row = find_element(id);
    return row && row->role == ElementRole::kVariable;
}

// Joins the digits found below the item, so digit items for 1 and 2 give "12"; without one, the
// item's name is looked up in the text table. It needs the subtree sizes from derive_structure
// and, for the fallback, the loaded texts. An excluded item adds no digit, but the items below it
// are still visited. A lone minus sign reads as -1.
std::string literal_text(const TreeChunk& chunk, int32_t index) {
    std::string text;
    const int32_t end = index + chunk.info[index].subtree_size;
    for (int32_t i = index + 1; i < end; ++i) {
        const TreeItem& item = chunk.items[i];
        if (item.excluded()) continue;
        if (const char c = digit_of(item.function_id)) text += c;
    }
    if (text.empty()) {
        const int32_t name = chunk.items[index].name;
        if (text_table().contains(name)) text = std::string(text_table()[name].view());
    }
    if (text == "-") text = "-1";
    return text;
}

double literal_value(const TreeChunk& chunk, int32_t index) {
    return parse_number(literal_text(chunk, index));
}

// Finds parents and subtree sizes in one pass from the child and sibling bits. Take items 0 to 3,
// where 0 has a child, 1 has a child and a sibling, and 2 and 3 are leaves without a sibling. Item
// 2 closes item 1 with size 2 - 1 + 1 = 2, and the closing stops there because 1 has a sibling.
// Item 3 then closes item 0 with size 4.
void derive_structure(TreeChunk& chunk) {
    const int32_t n = chunk.count();
    chunk.info.assign(static_cast<size_t>(n), ItemInfo{});
    std::vector<int32_t> open;  // the open parents, innermost last
    for (int32_t i = 0; i < n; ++i) {
        ItemInfo& info = chunk.info[i];
        info.parent = open.empty() ? -1 : open.back();
        // A copy that later steps may redirect to a list's copies or a sprite's entry, while the
        // item keeps the index from the image.
        info.data_index = chunk.items[i].data_index;
        // The last item cannot have a child whatever its flag says, so it is handled as a leaf.
        if (chunk.items[i].has_children() && i + 1 < n) {
            open.push_back(i);
            continue;
        }
        // A leaf without a next sibling closes its parent, and the closing goes
        // on upward while the closed parent has no next sibling either.
        int32_t at = i;
        while (!chunk.items[at].has_next_sibling() && !open.empty()) {
            const int32_t p = open.back();
            open.pop_back();
            chunk.info[p].subtree_size = i - p + 1;
            at = p;
        }
    }
    // A damaged tree may leave parents open at its end: they reach to it.
    for (int32_t p : open)
        chunk.info[p].subtree_size = n - p;
}

// Makes one descriptor for each outermost list and ties every item below it to that descriptor.
// With copy_values, each variable in a list of 2 or more also gets its own run of table entries.
void set_up_lists(TreeChunk& chunk, bool copy_values) {
    for (int32_t i = 0; i < chunk.count(); ++i) {
        const TreeItem& list_item = chunk.items[i];
        // An item whose list is already set lies inside a list handled earlier, so a nested list
        // gets no descriptor of its own.
        if (list_item.function_id != element::kList || list_item.excluded() ||
            chunk.info[i].list != -1)
            continue;
        const int32_t descriptor = list_table().count();
        ListDescriptor& made = list_table().append();
        chunk.info[i].list = descriptor;
        const int32_t end = i + chunk.info[i].subtree_size;

        double size = 1;
        for (int32_t k = i + 1; k < end; ++k) {
            if (chunk.items[k].function_id == element::kListSize) {
                size = literal_value(chunk, k);
                break;
            }
        }
        if (!(size >= 1)) size = 1;  // also a text that is not a number
        // Capped before the conversion, because converting a double beyond the range of int32_t is
        // undefined.
        if (size > 2147483647.0) size = 2147483647.0;
        // Rounds to the nearest whole size: 2.4 gives 2 and 2.5 gives 3.
        made.size = std::min(static_cast<int32_t>(size + 0.5), kMaxListSize);

        for (int32_t k = i + 1; k < end; ++k) {
            ItemInfo& info = chunk.info[k];
            info.list = descriptor;
            const TreeItem& item = chunk.items[k];
            ListDescriptor& d = list_table()[descriptor];
            const double value =
                number_table().contains(item.data_index) ? number_table()[item.data_index] : 0;
            if (item.function_id == element::kListIndex) {
                double rounded = std::round(value);  // half away from zero
                // Wraps the index into 0 to size - 1: in a list of 5, 7 becomes 2 and -1 becomes
                // 4. The remainder is taken while the value is still a double, so that a huge
                // number fits the integer; an infinity or NaN gives 0.
                int64_t v =
                    std::isfinite(rounded) ? static_cast<int64_t>(std::fmod(rounded, d.size)) : 0;
                d.index = static_cast<int32_t>(v < 0 ? v + d.size : v);
            } else if (item.function_id == element::kListAuto) {
                d.step = integer_operand(value);
            } else if (copy_values && d.size >= 2 && is_value_type(item.function_id)) {
                // For a list of 4 whose initial value is entry 3 of a table with 10 entries, the
                // copies become entries 10 to 13 and data_index changes from 3 to 10. A list of 1
                // keeps using the original entry.
                info.data_index = append_list_copies(item.function_id, info.data_index, d.size);
            }
        }
    }
}

// Numbers the variables and lists of each top-level subtree separately, from its end to its start.
// For one type, a variable, a list variable of 3 elements and another variable get the offsets 5,
// 4 and 1: each offset includes the variable's own elements. The list sizes must be known, so
// set_up_lists has to run first.
void set_local_offsets(TreeChunk& chunk) {
    for (int32_t top = 0; top < chunk.count(); top += chunk.info[top].subtree_size) {
        const int32_t end = top + chunk.info[top].subtree_size;
        std::array<int32_t, 512> counters{};  // by function ID of the value types (all below 512)
        int32_t lists = 0;
        for (int32_t i = end - 1; i >= top; --i) {
            const TreeItem& item = chunk.items[i];
            ItemInfo& info = chunk.info[i];
            if (item.function_id == element::kList && !item.excluded()) {
                info.list_number = ++lists;
            } else if (info.data_index >= 0 && is_value_type(item.function_id)) {
                counters[item.function_id] += element_count(info);
                info.local_offset = counters[item.function_id];
            }
        }
        struct Open {
            int32_t end, number;
        };
        std::vector<Open> open;
        // A second pass, forwards, gives each item the number of the innermost list around it;
        // info.list, in contrast, refers to the outermost one. Several lists can end at the same
        // item, so all that have ended are dropped before the item is looked at.
        for (int32_t i = top; i < end; ++i) {
            while (!open.empty() && i >= open.back().end)
                open.pop_back();
            const TreeItem& item = chunk.items[i];
            if (item.function_id == element::kList && !item.excluded())
                open.push_back({i + chunk.info[i].subtree_size, chunk.info[i].list_number});
            if (!open.empty()) chunk.info[i].list_number = open.back().number;
        }
    }
}

// Makes every item below a sprite refer to the sprite's own entry, list and offset. It copies
// finished results, so it must come after set_up_lists and, for local items, set_local_offsets.
void share_sprite_properties(TreeChunk& chunk) {
    for (int32_t i = 0; i < chunk.count(); ++i) {
        if (chunk.items[i].function_id != element::kSprite) continue;
        const ItemInfo sprite = chunk.info[i];
        for (int32_t k = i + 1; k < i + sprite.subtree_size; ++k) {
            ItemInfo& info = chunk.info[k];
            info.data_index = sprite.data_index;
            info.list = sprite.list;
            info.local_offset = sprite.local_offset;
            info.list_number = sprite.list_number;
        }
    }
}

void pick_text_constants(const ProgramImage& image, std::vector<TextHandle>& out) {
    const CurrentLanguage& current = current_language();
    // The rows to try, in order: current, fallback, English, then every row.
    std::vector<int> order = {current.index, current.fallback_index, kEnglishIndex};
    // Rows already in the list come up again, which is harmless: they had no text the first time
    // either.
    for (int row = 0; row < kLanguageCount; ++row)
        order.push_back(row);
    out.clear();
    out.reserve(image.count(kChunkText));
    for (uint32_t i = 0; i < image.count(kChunkText); ++i) {
        std::span<const uint8_t> chosen;
        for (int row : order) {
            const int32_t block = blocks_by_row[row];
            if (block < 0) continue;
            // An empty text counts as missing, and the choice is made for each text separately. If
            // text 7 is empty in the current language but not in the fallback, only text 7 comes
            // from the fallback.
            auto text = image.text(static_cast<uint32_t>(block), i);
            if (!text.empty()) {
                chosen = text;
                break;
            }
        }
        std::string bytes(chosen.begin(), chosen.end());
        if (image.scrambled())
            for (char& c : bytes)
                c = static_cast<char>(unscramble(static_cast<uint8_t>(c)));
        // Added even when no language has the text, so that position i in the result stays text i.
        out.emplace_back().set_constant(bytes, static_cast<int32_t>(i));
    }
}

// Appends, so text i becomes entry i only if the table was empty before. The names in the trees
// are used as indexes into this table.
void pick_texts(const ProgramImage& image) {
    std::vector<TextHandle> constants;
    pick_text_constants(image, constants);
    for (TextHandle& text : constants)
        text_table().append(std::move(text));
}

// load_program appends to the value tables without clearing them, so this must run before another
// image is loaded; otherwise the indexes stored in the new image would hit old entries.
void unload_program() {
    number_table().clear();
    logic_table().clear();
    text_table().clear();
    picture_table().clear();
    map_table().clear();
    background_table().clear();
    sprite_table().clear();
    sound_table().clear();
    music_table().clear();
    list_table().clear();
    tree = ProgramTree{};
    blocks_by_row.fill(-1);
}

void load_program(const ProgramImage& image) {
    load_numbers(image);
    blocks_by_row.fill(-1);
    const auto& blocks = image.text_blocks();
    for (size_t b = 0; b < blocks.size(); ++b) {
        // A block with language id 0 or an unknown language gets no row, so its texts are not
        // picked.
        int row = blocks[b].language_id ? find_language(blocks[b].language_id) : -1;
        if (row >= 0) blocks_by_row[row] = static_cast<int32_t>(b);  // a later block replaces
    }
    pick_texts(image);
    load_logic(image);
    load_pictures(image);
    load_maps(image);
    load_backgrounds(image);
    load_sprites(image);
    load_sounds(image);
    load_music(image);

    read_chunk(image, kChunkGlobal, tree.global);
    derive_structure(tree.global);
    // Global list values are copied now. For the local tree below, only the descriptors are made
    // and the tables do not grow.
    set_up_lists(tree.global, true);
    share_sprite_properties(tree.global);

    read_chunk(image, kChunkLocal, tree.local);
    derive_structure(tree.local);
    set_up_lists(tree.local, false);
    set_local_offsets(tree.local);
    share_sprite_properties(tree.local);

    // The program tree gets its structure only: no lists, offsets or sprite properties are derived
    // for it.
    read_chunk(image, kChunkProgram, tree.program);
    derive_structure(tree.program);
}

}  // namespace kv
