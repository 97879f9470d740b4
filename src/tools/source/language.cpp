/*
 * Maps between the names a source spells out and the ids and chunk numbers of an image. Tags and
 * pool names go both ways, and their two directions must stay in step, or written text would not
 * read back to the same id. The functions keep no state, and a missing answer is nullopt, -1 or an
 * empty string.
 */
#include "tools/source/language.h"

#include <charconv>

#include "core/catalogue.h"
#include "platform/language_codes.h"
#include "process/language.h"

namespace kv {

namespace {

// The ISO code of a language that has a row of the language table.
const char* row_code(uint32_t language_id) {
    return find_language(language_id) >= 0 ? code_of_language(language_id) : nullptr;
}

}  // namespace

std::string language_tag(uint32_t language_id) {
    if (const char* code = row_code(language_id)) return code;
    return "lang" + std::to_string(language_id);
}

// Tries a table code first, then the "langN" form. A code counts only when it is spelled just as
// language_tag writes it, whatever else language_of_code may accept.
std::optional<uint32_t> parse_language_tag(std::string_view tag) {
    if (const std::optional<uint32_t> id = language_of_code(tag)) {
        const char* code = row_code(*id);
        if (code && tag == code) return id;
    }
    // One to ten digits after "lang": enough for 4294967295, and too few to overflow the 64-bit id
    // before the range check.
    if (tag.substr(0, 4) == "lang" && tag.size() > 4 && tag.size() <= 14) {
        uint64_t id = 0;
        auto [end, ec] = std::from_chars(tag.data() + 4, tag.data() + tag.size(), id);
        // The end check refuses trailing characters, as in "lang12x".
        if (ec == std::errc() && end == tag.data() + tag.size() && id <= UINT32_MAX)
            return static_cast<uint32_t>(id);
    }
    return std::nullopt;
}

int declared_data_chunk(int32_t id, TreeKind tree) {
    // A function has its chunk only in the global tree, so this is settled before the result type,
    // which ignores the tree.
    if (id == element::kFunction) return tree == kTreeGlobal ? kChunkLocal : -1;
    switch (declared_type(id)) {
        case ResultType::kNumber:
            return kChunkReal;
        case ResultType::kLogic:
            return kChunkBool;
        case ResultType::kText:
            return kChunkText;
        case ResultType::kPicture:
            return kChunkPicture;
        case ResultType::kBackground:
            return kChunkBackground;
        case ResultType::kMap:
            return kChunkMap;
        case ResultType::kSprite:
            return kChunkSprite;
        case ResultType::kSound:
            return kChunkSound;
        case ResultType::kMusic:
            return kChunkMusic;
        case ResultType::kCommand:
            return -1;
    }
    return -1;
}

bool is_top_keyword(std::string_view word) {
    for (const char* k : {"languages", "scrambled", "imports", "chunk", "header", "palette", "pool",
                          "define", "body"})
        if (word == k) return true;
    return false;
}

// Chunks without a format of their own, such as maps, get ".bin"; the result is not null for any
// chunk.
const char* media_extension(int chunk) {
    switch (chunk) {
        case kChunkPicture:
        case kChunkBackground:
        case kChunkSprite:
            return ".png";
        case kChunkSound:
            return ".wav";
        case kChunkMusic:
            return ".mid";
        default:
            return ".bin";
    }
}

const char* pool_name(int chunk) {
    switch (chunk) {
        case kChunkReal:
            return "real";
        case kChunkText:
            return "text";
        case kChunkBool:
            return "logic";
        case kChunkPicture:
            return "picture";
        case kChunkMap:
            return "map";
        case kChunkBackground:
            return "background";
        case kChunkSprite:
            return "sprite";
        case kChunkSound:
            return "sound";
        case kChunkMusic:
            return "music";
        default:
            return "";
    }
}

// Searches through pool_name, so a new pool chunk has to be added to this list as well as to that
// switch.
int pool_chunk(std::string_view name) {
    for (int c : {kChunkReal, kChunkText, kChunkBool, kChunkPicture, kChunkMap, kChunkBackground,
                  kChunkSprite, kChunkSound, kChunkMusic})
        if (name == pool_name(c)) return c;
    return -1;
}

}  // namespace kv
