// `file_sprite`: a sprite value read from the read file at its offset, and
// as a command the sprite file of a value written at the write offset.
//
// Sprite values travel as sprite objects (a sprite variable's looks with its
// own position and motion); only the looks go into and come out of a file.
#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "graphics/graphics_elements.h"
#include "graphics/sprite_file.h"
#include "graphics/sprite_object.h"
#include "library/file_state.h"

namespace kv {

namespace {

void op_read_sprite_file(SpriteObject& out) {
    out.looks = read_sprite_file(file_state());
}

void op_write_sprite_file() {
    SpriteObject sprite;
    run_value(sprite);
    write_sprite_file(file_state(), sprite.looks);
}

}  // namespace

void register_sprite_file_elements() {
    static const ElementForm read = forms::leaf(Callback::of(&op_read_sprite_file));
    static const ElementForm write =
        forms::single(Callback(op_write_sprite_file), ResultType::kSprite);
    register_form(id("file_sprite"), ResultType::kSprite, &read);
    register_form(id("file_sprite"), ResultType::kCommand, &write);
}

}  // namespace kv
