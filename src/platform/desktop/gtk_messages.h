#pragma once
// The desktop's message queue. The runtime's message loop drives GTK by
// iterating its main context (blocking while the runtime waits, draining
// without blocking otherwise), never through GTK's own main loop; GTK's
// events become the runtime's messages in this queue (the window posts
// them), and the main timer is a GLib timeout that posts timer messages.
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/messages.h"

namespace kv {

// Handles every GTK event that is pending now, without waiting.
void drain_gtk_events();

class GtkMessages final : public MessageQueue {
  public:
    GtkMessages();
    ~GtkMessages() override;
    bool next(Message& out, bool wait) override;
    void post_quit() override { pending_.push_back(QuitMessage{}); }
    bool timer_pending() override;
    void start_timer(uint32_t period_ms) override;
    void stop_timer() override;

    void post(const Message& m) override { pending_.push_back(m); }
    // Sees every message as it is taken (the recorder).
    void set_observer(std::function<void(const Message&)> observer) {
        observer_ = std::move(observer);
    }

  private:
    std::deque<Message> pending_;
    unsigned timer_source_ = 0;
    std::function<void(const Message&)> observer_;
};

}  // namespace kv
