// The identity comparisons of media values: operands of one media type are
// equal when they refer to the same shared record, whatever their contents.
// One operand asks whether it is the type's shared empty value.
//
// Kept apart from the other logic elements because it needs the media
// records of the graphics and audio subsystems; only the element
// registration, which runs where every subsystem is linked, refers to it.
#include <type_traits>

#include "audio/audio_media.h"
#include "graphics/media.h"
#include "graphics/sprite_object.h"
#include "interp/core/element_form.h"
#include "interp/core/exec.h"
#include "library/library_elements.h"

namespace kv {

namespace {

// The handle of the shared record: a sprite operand is a sprite object, whose
// record is its looks.
template <class Value>
const auto& record_of(const Value& value) {
    if constexpr (std::is_same_v<Value, SpriteObject>)
        return value.looks;
    else
        return value;
}

// data1 = operands - 1; every later operand refers to the first one's record.
template <class Value>
uint8_t op_same_records() {
    int32_t remaining = self().data1;
    Value first;
    run_value(first);
    while (remaining-- > 0) {
        Value next;
        run_value(next);
        if (!record_of(next).same_record(record_of(first))) {
            if (remaining > 0) skip_operand();
            return 0;
        }
    }
    return 1;
}

template <class Value>
uint8_t op_is_empty_value() {
    Value value;
    run_value(value);
    return record_of(value).is_empty_value() ? 1 : 0;
}

template <class Value>
ElementForm identity_form(ResultType operand) {
    ElementForm f;
    f.shape = FormShape::list;
    f.callback = Callback(op_same_records<Value>);
    f.single_callback = Callback(op_is_empty_value<Value>);
    f.operand = operand;
    return f;
}

}  // namespace

void register_media_comparisons() {
    static const ElementForm picture = identity_form<Picture>(ResultType::kPicture);
    static const ElementForm map = identity_form<Map>(ResultType::kMap);
    static const ElementForm background = identity_form<Background>(ResultType::kBackground);
    static const ElementForm sprite = identity_form<SpriteObject>(ResultType::kSprite);
    static const ElementForm sound = identity_form<Sound>(ResultType::kSound);
    static const ElementForm music = identity_form<Music>(ResultType::kMusic);
    register_form(240, ResultType::kLogic, &picture);
    register_form(643, ResultType::kLogic, &map);
    register_form(644, ResultType::kLogic, &background);
    register_form(645, ResultType::kLogic, &sprite);
    register_form(646, ResultType::kLogic, &sound);
    register_form(647, ResultType::kLogic, &music);
}

}  // namespace kv
