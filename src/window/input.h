#pragma once
// The input the window records for the program's keyboard and mouse
// elements: the key-down table, the key and character buffers, the pause
// flag, the lock states and the mouse. The input handler records every
// message the message loop takes; the elements only read this state.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/messages.h"
#include "platform/window.h"

namespace kv {

// A ring of the newest `N` bytes, oldest first; a write into a full ring
// drops the oldest.
template <size_t N>
class ByteRing {
  public:
    void push(uint8_t b) {
        if (count_ == N) pop();
        bytes_[(first_ + count_++) % N] = b;
    }
    uint8_t pop() {  // the oldest; only when not empty
        uint8_t b = bytes_[first_];
        first_ = (first_ + 1) % N;
        --count_;
        return b;
    }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    uint8_t newest() const { return bytes_[(first_ + count_ - 1) % N]; }
    void drop_newest() { --count_; }
    void clear() { count_ = first_ = 0; }

  private:
    std::array<uint8_t, N> bytes_{};
    size_t first_ = 0, count_ = 0;
};

constexpr size_t kInputBuffer = 20;

struct LockState {
    bool on = false;
    bool pending = false;  // set by the program; the message loop applies it
};

struct KeyboardState {
    std::array<uint8_t, 256> down{};  // 1: the key with that code is held
    int32_t held = 0;                 // entries of `down` that are 1
    ByteRing<kInputBuffer> keys;
    ByteRing<kInputBuffer> chars;    // bytes of the current code page
    bool ctrl_was_held = false;      // at the last Ctrl press, Ctrl was held already
    std::array<LockState, 4> locks;  // by LockKey
};

struct MouseState {
    int32_t x = 0, y = 0;                // client pixels
    bool position_from_message = false;  // since the last timer tick
    bool left = false, right = false;
    bool left_click = false, right_click = false;
    bool left_double = false, right_double = false;
    double tile_x = 0, tile_y = 0;  // mouse_x and mouse_y: tiles (not whole), from the bottom left
};

KeyboardState& keyboard();
MouseState& mouse();
// Everything back to the start of a run (tests).
void reset_input();

// Records `message`; true when it is consumed (not passed on to the system).
bool handle_input(const Message& message);

// After the loop: the pointer from the window when no mouse message gave it
// since the last tick; then the position in tile units.
void update_mouse_after_loop();
// The position in tile units from the pixel position and the area layout.
void update_mouse_tiles();

// The lock states the program set are applied to the window.
void apply_pending_locks();
// The lock states as the window sees them now (those not pending).
void reread_locks();

// The timer tick's first step.
void clear_mouse_position_flag();

}  // namespace kv
