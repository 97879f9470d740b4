#include "graphics/graphics_elements.h"

#include "core/timer_tick.h"
#include "graphics/graphic_area.h"
#include "graphics/screenshot.h"

namespace kv {

void register_graphics_elements() {
    register_picture_elements();
    set_tick_step(TickStep::redraw, [] {
        redraw_tick();
        screenshot_tick();
    });
    set_wait_redraw(redraw);
}

}  // namespace kv
