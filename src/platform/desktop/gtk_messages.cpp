/*
 * Collects the runtime's messages in one queue and runs GLib's main context to fill it. next first
 * turns a quit signal into a message, then lets waiting events and the timer callback append
 * theirs, and hands out the oldest. The callback holds a bare pointer to the queue, so the
 * destructor removes the timer.
 */
#include "platform/desktop/gtk_messages.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/quit_signals.h"

namespace kv {

void drain_gtk_events() {
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
}

GtkMessages::GtkMessages() = default;

GtkMessages::~GtkMessages() {
    stop_timer();
}

bool GtkMessages::next(Message& out, bool wait) {
    if (take_quit_signal()) post_quit();
    drain_gtk_events();
    // Blocking: the main timer (or an event) wakes the context.
    while (wait && pending_.empty()) {
        g_main_context_iteration(nullptr, TRUE);
        if (take_quit_signal()) post_quit();
    }
    if (pending_.empty()) return false;
    out = pending_.front();
    pending_.pop_front();
    // The observer runs after the message has left the queue.
    if (observer_) observer_(out);
    return true;
}

bool GtkMessages::timer_pending() {
    drain_gtk_events();
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const Message& m) { return is<TimerMessage>(m); });
}

void GtkMessages::start_timer(uint32_t period_ms) {
    // A restart replaces the running timer, so one source at most posts ticks.
    stop_timer();
    timer_source_ = g_timeout_add(
        period_ms,
        [](gpointer self) -> gboolean {
            static_cast<GtkMessages*>(self)->pending_.push_back(TimerMessage{});
            return G_SOURCE_CONTINUE;
        },
        this);
}

void GtkMessages::stop_timer() {
    if (timer_source_) g_source_remove(timer_source_);
    // Zero marks no timer, which makes a second stop harmless.
    timer_source_ = 0;
}

}  // namespace kv
