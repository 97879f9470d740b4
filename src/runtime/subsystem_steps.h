#pragma once
// The steps that start-up runs on behalf of the subsystems, in the order the
// runtime runs them, up to the main window. The run's start and the shutdown
// are the subsystem table's (core/subsystem.h, interp/subsystem_table.cpp).
#include "platform/result.h"

namespace kv::steps {

void build_colour_tables();    // display header, colour lookup table, conversion map,
                               // system palette, colour-number table
void build_factorial_table();  // numbers
void build_shadow_table();     // palette
bool load_program();           // value tables and tree records from the image
void compile_program();        // the execution array and its start item
Result<void> create_main_window();  // the window cannot be created (exit 252)

}  // namespace kv::steps
