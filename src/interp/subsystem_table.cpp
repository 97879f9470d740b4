// The one list of the runtime's subsystems. Its order is the order of
// shutdown (files, sounds, music and CD, network, the main window's full
// screen, console, the main window, mixer, timer, window elements with their
// brushes and fonts, serial ports); the run starts them in the same order.
// The program and the function library, which hold nothing to stop, come
// first.
#include "interp/subsystem_table.h"

#include "audio/mixer_elements.h"
#include "audio/music_and_cd.h"
#include "audio/music_elements.h"
#include "audio/sound_elements.h"
#include "devices/console.h"
#include "devices/joystick_states.h"
#include "devices/serial_port_table.h"
#include "graphics/graphic_area.h"
#include "graphics/graphics_elements.h"
#include "graphics/sprite_motion.h"
#include "interp/elements.h"
#include "interp/figure_commands.h"
#include "library/library_elements.h"
#include "window/input.h"
#include "window/input_elements.h"
#include "window/key_constants.h"
#include "window/main_window.h"
#include "window/message_loop.h"
#include "window/window_elements.h"

namespace kv {

namespace {

// clang-format off
constexpr SubsystemRecord kSubsystems[] = {
    {.name = "program structures", .register_elements = register_program_elements},
    {.name = "texts", .register_elements = register_text_elements},
    {.name = "numbers", .register_elements = register_number_elements},
    {.name = "logic functions", .register_elements = register_logic_elements},
    {.name = "command line and return code", .register_elements = register_system_elements},
    {.name = "date, time and system services", .register_elements = register_service_elements},
    {.name = "files", .register_elements = register_file_elements,
     .tick_step = TickStep::file_idle, .tick = count_down_file_idle, .stop = close_files},
    {.name = "sounds", .register_elements = register_sound_elements,
     .tick_step = TickStep::sound_refill, .tick = refill_sound, .stop = stop_sound},
    {.name = "music and CD", .register_elements = register_music_and_cd_elements,
     .tick_step = TickStep::music_and_cd, .tick = music_and_cd_tick, .stop = stop_music_and_cd},
    {.name = "network sessions", .register_elements = no_elements_yet,
     .tick_step = TickStep::network},
    // Full screen is not left at shutdown yet: the window closes as it is.
    {.name = "main window input", .register_elements = register_input_elements,
     .tick_step = TickStep::mouse_reset, .tick = clear_mouse_position_flag},
    {.name = "key constants", .register_elements = register_key_constants},
    // The console is the process's own standard streams: nothing to free.
    {.name = "console", .register_elements = register_console_elements},
    {.name = "pictures and maps", .register_elements = register_picture_elements},
    {.name = "backgrounds", .register_elements = register_background_elements},
    {.name = "drawing", .register_elements = register_drawing_elements},
    {.name = "sprites", .register_elements = register_sprite_elements,
     .tick_step = TickStep::sprite_motion, .tick = sprite_tick},
    {.name = "sprite files", .register_elements = register_sprite_file_elements},
    // The display's elements are the pictures' (screen capture) and the
    // window's; it starts first of the parts that draw.
    {.name = "display", .tick_step = TickStep::redraw, .tick = display_tick,
     .start = start_graphic_area, .stop = stop_display},
    // Figure 0 is shown once the graphic area exists.
    {.name = "figures", .register_elements = register_figure_commands,
     .start = show_first_figure},
    {.name = "mixer controls", .register_elements = register_mixer_elements, .stop = stop_mixer},
    {.name = "main timer", .start = start_main_timer, .stop = stop_main_timer},
    {.name = "window elements and dialogs",
     .register_elements = register_window_elements_and_dialogs},
    {.name = "serial ports", .register_elements = register_serial_elements,
     .stop = close_serial_ports},
    {.name = "joystick", .register_elements = register_joystick_elements,
     .tick_step = TickStep::joystick, .tick = joystick_tick},
};
// clang-format on

const Services kServices{
    .console_mode = console_mode,
    .caption_shown = console_caption_shown,
    .restore_console_title = restore_console_title,
    .redraw = redraw,
    .show_main_window = show_main_window,
    .picture_cursor = picture_cursor,
    .shown_caption = shown_caption,
    .refresh_window_texts = refresh_window_texts,
    .area_resized_in_full_screen = main_area_resized,
    .music_done = music_done,
    .wait_until = wait_until,
};

}  // namespace

std::span<const SubsystemRecord> subsystem_table() {
    return kSubsystems;
}

const Services& filled_services() {
    return kServices;
}

void register_elements() {
    static bool done = false;
    if (done) return;
    done = true;
    install_services(kServices);
    register_subsystems(kSubsystems);
}

}  // namespace kv
