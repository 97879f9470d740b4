#include "core/notices.h"

#include <array>
#include <string>

#include "platform/problem_report.h"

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
    report_problem("kovra: warning: " + std::string(text) + " (told once)");
}

}  // namespace kv
