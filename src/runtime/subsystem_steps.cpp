// Each step below belongs to a subsystem that has not been built yet and so
// does nothing; the subsystem's work replaces the empty body.
#include "runtime/subsystem_steps.h"

#include "library/file_state.h"

namespace kv::steps {

void create_empty_media() {}     // graphics: media records
void build_colour_tables() {}    // graphics: palette and colour model
void build_factorial_table() {}  // library: numbers
void build_shadow_table() {}     // graphics: palette and colour model
bool load_program() { return true; }  // image: loader
void compile_program() {}             // interp: compiler (an empty array runs nothing)
bool create_main_window() { return true; }  // window: headless runs need none

void prepare_run_tables() {}  // window elements, network, serial, sound, display, figures

void close_files() { file_state().shutdown(); }  // library: pending writes reach their files
void stop_sound() {}             // audio: playback
void stop_music() {}             // audio: music and CD
void stop_network() {}           // devices: network sessions
void leave_full_screen() {}      // window: display modes
void free_console() {}           // devices: console
void close_main_window() {}      // window
void close_mixer() {}            // audio: mixer controls
void delete_window_brushes() {}  // window
void close_serial_ports() {}     // devices: serial ports
void release_fonts() {}          // window: elements and fonts

}  // namespace kv::steps
