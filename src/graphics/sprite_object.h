#pragma once
// One entry of the sprite table: the looks of a sprite (its shared sprite
// value) with its own position, motion and animation state.
#include <cstdint>

#include "graphics/media.h"

namespace kv {

struct SpriteObject {
    SpriteLooks looks;
    uint8_t visible = 0;
    uint8_t moving = 0;
    uint8_t drawn = 0;
    uint8_t animating = 0;
    int32_t pixel_x = 0;  // lower-left corner of the picture, from the bottom-left of the area
    int32_t pixel_y = 0;
    int32_t countdown = 0;   // ticks until the next step
    int32_t steps_left = 0;  // -1 when not moving
    int32_t phase = 0;
    int32_t direction = 0;
    double target_x = 0, target_y = 0;    // tile units
    double current_x = 0, current_y = 0;  // tile units
    double step_x = 0, step_y = 0;
    double angle = 0;
    int32_t pending_phase = -1;  // -1 = none
    uint8_t status_shown = 0;
    double status = -1;  // -1 = none
};

}  // namespace kv
