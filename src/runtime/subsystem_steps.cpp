// The start-up steps call into their subsystems.
#include "runtime/subsystem_steps.h"

#include "core/area_layout.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"
#include "image/loader.h"
#include "image/program_image.h"
#include "image/program_tree.h"
#include "interp/compiler.h"
#include "library/factorial.h"
#include "library/language_state.h"
#include "library/text_table.h"
#include "window/main_window.h"

#include <algorithm>
#include <string>

namespace kv::steps {

// Ends the process with 251 when the colour-table resource is missing or damaged.
void build_colour_tables() {
    build_palette_tables();
}
void build_factorial_table() {
    kv::build_factorial_table();
}
void build_shadow_table() {
    kv::build_shadow_table();
}
bool load_program() {
    kv::load_program(running_image());
    // A change of language picks the image's texts again.
    set_text_constant_source([](std::vector<TextHandle>& constants) {
        pick_text_constants(running_image(), constants);
    });
    return true;
}
void compile_program() {
    kv::compile_program();
}
// The caption is the name of the main function's declaration: the last
// GLOBAL item whose data is entry 0 of the function chunk.
std::string main_window_caption() {
    const TreeChunk& global = program_tree().global;
    std::string caption;
    for (int32_t i = 0; i < global.count(); ++i) {
        const TreeItem& item = global.items[static_cast<size_t>(i)];
        if (item.data_chunk != 3 || item.data_index != 0) continue;
        caption.clear();
        if (text_table().contains(item.name)) caption = std::string(text_table()[item.name].view());
    }
    return caption;
}

Result<void> create_main_window() {
    // The area is the main map's size in pixels (32 per tile).
    PixelSize area{32, 32};
    if (map_table().contains(0)) {
        const Map& main_map = map_table()[0];
        area = {std::max(1, main_map->width) * 32, std::max(1, main_map->height) * 32};
    }
    AreaLayout& layout = area_layout();
    layout.width = layout.scaled_width = area.width;
    layout.height = layout.scaled_height = area.height;
    return kv::create_main_window(area, main_window_caption());
}

}  // namespace kv::steps
