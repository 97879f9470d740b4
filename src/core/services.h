#pragma once
// What one subsystem asks of another. Pictures, the display, sounds, the
// console, the main window and its message loop sit side by side above the
// core and never include each other; where one must call another, it calls
// the entry here, and the entry's owner fills it. This is the whole list:
// a call sideways that is not here does not exist.
//
// The owners fill the entries through the subsystem table
// (interp/subsystem_table.cpp) when the elements are registered. Until then
// every entry is a harmless default (nothing happens, false, the empty
// caption), so a test that runs one subsystem alone needs none of the others.
#include <cstdint>
#include <string>

#include "core/exec.h"
#include "core/wait.h"
#include "platform/window.h"

namespace kv {

struct Services {
    // --- owner: the console (devices/console.cpp) ---
    // Console mode is on. The console alone holds the mode (`console_on`
    // sets it); the waits, the redraw and the caption command ask here.
    bool (*console_mode)() = [] { return false; };
    // The main window shows a new caption: in console mode the console's
    // title follows it.
    void (*caption_shown)() = [] {};
    // A started program ended (or was started without waiting): the console's
    // title is the caption again, when a console is open.
    void (*restore_console_title)() = [] {};

    // --- owner: the display (graphics/graphic_area.cpp) ---
    // The redraw that every wait runs after its tick, and that `wait 0` runs.
    void (*redraw)() = [] {};
    // Hides the main window (console mode goes on) or shows it again and
    // gives it the focus (console mode goes off); nothing when it already is so.
    void (*show_main_window)(bool shown) = [](bool) {};

    // --- owner: pictures (graphics/graphics_elements.cpp) ---
    // Runs the picture operand at the execution pointer and gives the mouse
    // cursor made from it (null: the default arrow).
    CursorRef (*picture_cursor)() = []() -> CursorRef {
        skip_operand();
        return nullptr;
    };

    // --- owner: the main window (window/main_window.cpp) ---
    // The caption as the window shows it (bytes of the current code page).
    const std::string& (*shown_caption)() = []() -> const std::string& {
        static const std::string none;
        return none;
    };
    // The redraw's duty: applies the caption and status texts the program set.
    void (*refresh_window_texts)() = [] {};
    // The graphic area took a new size in full screen: the window chooses
    // the display mode again.
    void (*area_resized_in_full_screen)(int32_t width, int32_t height) = [](int32_t, int32_t) {};

    // --- owner: the music (audio/music_elements.cpp) ---
    // The sequencer's completion notice of device `device` arrived.
    void (*music_done)(uint32_t device) = [](uint32_t) {};

    // --- owner: the message loop (window/message_loop.cpp) ---
    // Runs the message loop, one timer tick at a time, until the condition
    // holds, an interrupt flag is set or a rule ends the wait (see
    // wait_until in window/message_loop.h). Without it a wait ends at once.
    WaitEnd (*wait_until)(WaitCondition done, WaitRules rules) = [](WaitCondition done,
                                                                   WaitRules) {
        return done() ? WaitEnd::met : WaitEnd::interrupted;
    };
};

// The services of the run.
const Services& services();
// Fills every entry (the subsystem table, when elements are registered).
void install_services(const Services& filled);

}  // namespace kv
