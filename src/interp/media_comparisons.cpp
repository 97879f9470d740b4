// The identity comparisons of media values (equ_picture ... equ_music).
//
// They live with the interpreter, above the subsystems, because they name
// the media records of both graphics and audio.
#include "audio/audio_media.h"
#include "graphics/media.h"
#include "graphics/sprite_object.h"
#include "core/element_form.h"
#include "interp/elements.h"
#include "library/identity_comparison.h"

namespace kv {

namespace {

// Gives the comparison a sprite's looks in place of the object, so that the object's own position
// and motion stay out of it.
struct LooksOf {
    static const SpriteLooks& of(const SpriteObject& sprite) { return sprite.looks; }
};

// Both callbacks get the same RecordOf, so the comparison and the test for an empty value look at
// the same record. Value and operand are passed separately and nothing checks that they match: a
// wrong pair would run operands of one type as values of another.
template <class Value, class RecordOf = ValueIsHandle>
ElementForm identity_form(ResultType operand) {
    ElementForm f;
    f.shape = FormShape::list;
    f.callback = Callback(op_same_records<Value, RecordOf>);
    f.single_callback = Callback(op_is_empty_value<Value, RecordOf>);
    f.operand = operand;
    return f;
}

}  // namespace

// Registration takes the address of a form, so the forms are static: built on the first call and
// kept until the program ends.
void register_media_comparisons() {
    static const ElementForm picture = identity_form<Picture>(ResultType::kPicture);
    static const ElementForm map = identity_form<Map>(ResultType::kMap);
    static const ElementForm background = identity_form<Background>(ResultType::kBackground);
    static const ElementForm sprite = identity_form<SpriteObject, LooksOf>(ResultType::kSprite);
    static const ElementForm sound = identity_form<Sound>(ResultType::kSound);
    static const ElementForm music = identity_form<Music>(ResultType::kMusic);
    register_form(id("equ_picture"), ResultType::kLogic, &picture);
    register_form(id("equ_map"), ResultType::kLogic, &map);
    register_form(id("equ_background"), ResultType::kLogic, &background);
    register_form(id("equ_sprite"), ResultType::kLogic, &sprite);
    register_form(id("equ_sound"), ResultType::kLogic, &sound);
    register_form(id("equ_music"), ResultType::kLogic, &music);
}

}  // namespace kv
