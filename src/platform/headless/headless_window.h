#pragma once
// The headless main window: no pixels on any screen, but the state a program
// can observe. Its client area is the graphic area at scale 1 (no frame, no
// zoom), so scripted mouse positions are area pixels. Lock states toggle when
// a lock key goes down, as a keyboard's do; the pointer is where the last
// scripted mouse event put it.
#include <array>
#include <string>

#include "platform/messages.h"
#include "platform/window.h"

namespace kv {

class HeadlessWindow final : public Window {
  public:
    bool create(PixelSize client, std::string_view caption, bool status_bar) override;
    void show() override { shown_ = true; }
    bool shown() const override { return shown_; }
    void set_caption(std::string_view text) override { caption_ = text; }
    void set_status(std::string_view text) override { status_ = text; }

    PixelSize screen_size() override { return kScreen; }
    PixelSize client_size() override { return full_screen_ ? mode_ : client_; }
    void resize_client(PixelSize client) override;

    std::vector<PixelSize> display_modes() override;
    bool set_full_screen(bool on, PixelSize mode) override;
    bool active() override { return true; }

    bool lock_state(LockKey key) override { return locks_[static_cast<size_t>(key)]; }
    void set_lock_state(LockKey key, bool on) override { locks_[static_cast<size_t>(key)] = on; }

    bool pointer_position(int32_t& x, int32_t& y) override;
    void close() override { shown_ = false; }

    // What the queue delivers passes here first, as it would pass the system.
    void observe(const Message& message);

    const std::string& caption() const { return caption_; }
    const std::string& status() const { return status_; }

  private:
    // Large enough that no graphic area is cut.
    static constexpr PixelSize kScreen{8192, 8192};
    PixelSize client_{32, 32};
    PixelSize mode_;
    bool full_screen_ = false;
    bool shown_ = false;
    std::string caption_, status_;
    std::array<bool, 4> locks_{};
    bool pointer_known_ = false;
    int32_t pointer_x_ = 0, pointer_y_ = 0;
};

}  // namespace kv
