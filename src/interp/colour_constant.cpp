// The `color` constant: a colour picked from a tile of the picture table.
// It lives with the compiler because the tile is named by the tree item's
// icon word, which only the program tree knows.
#include "core/catalogue.h"
#include "core/element_form.h"
#include "graphics/graphics_elements.h"
#include "image/program_tree.h"
#include "interp/elements.h"

namespace kv {

namespace {

bool compile_colour(int32_t index, const ElementForm&) {
    append(Callback(op_colour_of_picture), program_tree().program.items[index].icon);
    return true;
}

}  // namespace

void register_colour_constant() {
    static const ElementForm colour = forms::custom(compile_colour);
    register_form(id("color"), ResultType::kNumber, &colour);
}

}  // namespace kv
