#pragma once
// The steps that start-up and shutdown run on behalf of the subsystems, in
// the order the runtime runs them. A step whose subsystem is not built yet
// does nothing; each says which subsystem fills it.
#include "platform/result.h"

namespace kv::steps {

// Start-up.
void create_empty_media();     // shared empty picture, background, sprite, map; value tables
void build_colour_tables();    // display header, colour lookup table, conversion map,
                               // system palette, colour-number table
void build_factorial_table();  // numbers
void build_shadow_table();     // palette
bool load_program();           // value tables and tree records from the image
void compile_program();        // the execution array and its start item
Result<void> create_main_window();  // the window cannot be created (exit 252)

// The run.
void prepare_run_tables();  // fonts, network id, serial ports, sound buffers, display, figure 0

// Shutdown, in this order.
void close_files();
void stop_sound();
void stop_music();
void stop_network();
void leave_full_screen();
void free_console();
void close_main_window();
void close_mixer();
void delete_window_brushes();
void close_serial_ports();
void release_fonts();

}  // namespace kv::steps
