// The steps call into their subsystems. A step whose subsystem has not been
// built yet does nothing; the subsystem's work replaces the empty body.
#include "runtime/subsystem_steps.h"

#include "audio/sound_engine.h"
#include "core/window_link.h"
#include "graphics/graphic_area.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"
#include "graphics/screenshot.h"
#include "image/loader.h"
#include "image/program_image.h"
#include "image/program_tree.h"
#include "interp/compiler.h"
#include "interp/figure_commands.h"
#include "library/factorial.h"
#include "library/file_state.h"
#include "library/language_state.h"
#include "library/text_table.h"
#include "window/main_window.h"

#include <algorithm>
#include <string>

namespace kv::steps {

// The shared empty records of every type are static, built on first use, and
// the value tables start empty: nothing is left to create here.
void create_empty_media() {}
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
    // The redraw applies the caption and status texts the program set.
    set_refresh_texts_service(refresh_window_texts);
    return kv::create_main_window(area, main_window_caption());
}

// Window elements, network, serial and sound: not built yet.
void prepare_run_tables() {
    start_graphic_area();
    show_first_figure();
}

void close_files() {
    file_state().shutdown();
}  // library: pending writes reach their files
void stop_sound() {
    sound_engine().stop_all();
}
void stop_music() {}         // audio: music and CD
void stop_network() {}       // devices: network sessions
void leave_full_screen() {}  // window: display modes
void free_console() {}       // devices: console
// The screenshot asked for at the end shows the area as the program left it.
void close_main_window() {
    final_screenshot();
    stop_graphic_area();
}  // window: the main window itself
void close_mixer() {}            // audio: mixer controls
void delete_window_brushes() {}  // window
void close_serial_ports() {}     // devices: serial ports
void release_fonts() {}          // window: elements and fonts

}  // namespace kv::steps
