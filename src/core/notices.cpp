/*
 * Prints each kind of run-time warning at most once while notices are enabled; switching them on
 * or off forgets what was told.
 */
#include "core/notices.h"

#include <array>
#include <cstdio>

namespace kv {

namespace {

bool enabled = false;
std::array<bool, static_cast<int>(Notice::count)> told{};

}  // namespace

void enable_notices(bool on) {
    enabled = on;
    told = {};
}

bool notices_enabled() {
    return enabled;
}

void notice(Notice kind, std::string_view text) {
    if (!enabled) return;
    bool& done = told[static_cast<int>(kind)];
    if (done) return;
    done = true;
    // The explicit length is needed because a string_view may lack a terminating null.
    std::fprintf(stderr, "kovra: warning: %.*s (told once)\n", static_cast<int>(text.size()),
                 text.data());
}

}  // namespace kv
