/*
 * Switches the running program's language and code page, with the start-up language as the
 * fallback. A change selects a language row, activates its keyboard layout, then has the
 * registered source fill in the constants exchanged into the text table. The start-up row and the
 * source are file-wide state.
 */
#include "library/language_state.h"

#include <cmath>
#include <span>

#include "library/integer_operand.h"
#include "library/text_constants.h"
#include "library/text_table.h"
#include "platform/host.h"
#include "process/language.h"

namespace kv {

namespace {

int startup_index = -1;
TextConstantSource constant_source = nullptr;

}  // namespace

int current_language_index() {
    return current_language().index;
}

int startup_language_index() {
    if (startup_index < 0) startup_index = current_language().index;
    return startup_index;
}

void remember_startup_language() {
    startup_index = current_language().index;
}

void set_text_constant_source(TextConstantSource source) {
    constant_source = source;
}

void change_language(double id) {
    const int32_t wanted = integer_operand(id);
    const int row = wanted > 0 ? find_language(static_cast<uint32_t>(wanted)) : -1;
    // Read before the switch: if no start-up row was noted yet, this call captures the row still
    // current, not the new one.
    const int start = startup_language_index();
    set_current_language(row >= 0 ? row : start);
    activate_keyboard_layout(host().environment, current_language().id);
    if (!constant_source) return;
    std::vector<TextHandle> constants;
    constant_source(constants);
    TextTable& texts = text_table();
    exchange_text_constants(std::span<TextHandle>(texts.data(), static_cast<size_t>(texts.count())),
                            constants);
}

void change_code_page(double code_page) {
    const int64_t n = integer_operand64(code_page);
    // 5e9 is capped to 4294967295; a NaN arrives as INT64_MIN and so becomes 0.
    set_current_code_page(n < 0 ? 0 : n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n));
}

}  // namespace kv
