#pragma once
// The nine value types of variables: their function IDs, result types,
// tables, and how a value of each is read, stored and compared.
#include <cstdint>
#include <optional>

#include "audio/audio_media.h"
#include "graphics/media_tables.h"
#include "graphics/sprite_motion.h"
#include "core/catalogue.h"
#include "core/exec.h"
#include "core/values.h"
#include "library/text_table.h"

namespace kv {

// The value type that a declaration's function ID names.
std::optional<ResultType> value_type_of_id(int32_t id);
// The declaration ID of a value type (real 43, logic 63, text 51 ...).
int32_t id_of_value_type(ResultType type);
// Entries in the type's value table.
int32_t table_count(ResultType type);

// Per value type: the table entry type, the table, the callback's form.
//   scalar types return their value; the others fill a handle or object.
struct NumberType {
    using Entry = double;
    static constexpr ResultType type = ResultType::kNumber;
    static NumberTable& table() { return number_table(); }
};
struct LogicType {
    using Entry = uint8_t;
    static constexpr ResultType type = ResultType::kLogic;
    static LogicTable& table() { return logic_table(); }
};
struct TextType {
    using Entry = TextHandle;
    static constexpr ResultType type = ResultType::kText;
    static TextTable& table() { return text_table(); }
};
struct PictureType {
    using Entry = Picture;
    static constexpr ResultType type = ResultType::kPicture;
    static PictureTable& table() { return picture_table(); }
};
struct BackgroundType {
    using Entry = Background;
    static constexpr ResultType type = ResultType::kBackground;
    static BackgroundTable& table() { return background_table(); }
};
struct MapType {
    using Entry = Map;
    static constexpr ResultType type = ResultType::kMap;
    static MapTable& table() { return map_table(); }
};
struct SpriteType {
    using Entry = SpriteObject;
    static constexpr ResultType type = ResultType::kSprite;
    static SpriteTable& table() { return sprite_table(); }
};
struct SoundType {
    using Entry = Sound;
    static constexpr ResultType type = ResultType::kSound;
    static SoundTable& table() { return sound_table(); }
};
struct MusicType {
    using Entry = Music;
    static constexpr ResultType type = ResultType::kMusic;
    static MusicTable& table() { return music_table(); }
};

// Calls `f(Type{})` with the type struct of a value type.
template <class F>
decltype(auto) with_value_type(ResultType type, F&& f) {
    switch (type) {
        case ResultType::kNumber:
            return f(NumberType{});
        case ResultType::kLogic:
            return f(LogicType{});
        case ResultType::kText:
            return f(TextType{});
        case ResultType::kPicture:
            return f(PictureType{});
        case ResultType::kBackground:
            return f(BackgroundType{});
        case ResultType::kMap:
            return f(MapType{});
        case ResultType::kSprite:
            return f(SpriteType{});
        case ResultType::kSound:
            return f(SoundType{});
        default:
            return f(MusicType{});
    }
}

// Evaluates the operand at the execution pointer as a value of type T.
template <class T>
typename T::Entry evaluate() {
    if constexpr (T::type == ResultType::kNumber) {
        return static_cast<double>(run_number());
    } else if constexpr (T::type == ResultType::kLogic) {
        return run_logic();
    } else {
        typename T::Entry value;
        run_value(value);
        return value;
    }
}

// Stores a value into a table entry: numbers and logic values by value,
// texts and media by handle assignment; a sprite object takes the looks of
// the value and keeps its own position and motion (changing the looks of a
// shown sprite redraws it).
template <class T>
void store(typename T::Entry& entry, const typename T::Entry& value) {
    if constexpr (T::type == ResultType::kSprite)
        sprite_assign_looks(entry, value.looks);
    else
        entry = value;
}

// Values of the types: the empty value, and a constant result.
bool is_reference_type(ResultType type);

}  // namespace kv
