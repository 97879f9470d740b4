#include "devices/console.h"

#include <cstdio>
#include <string>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "core/services.h"
#include "library/text.h"
#include "platform/host.h"
#include "process/code_page.h"
#include "process/language.h"

namespace kv {

namespace {

constexpr size_t kReadLimit = 8191;

// Console mode is held here alone; everything else asks console_mode().
bool mode = false;
// The console is open from the first time console mode goes on (and stays
// open when it goes off again).
bool console_open = false;

Console& console() {
    return host().console;
}

void write(const TextHandle& text, bool error) {
    if (!mode) return;
    Console& c = console();
    const std::string shown =
        code_page_to_console(text.view(), current_language().code_page, c.charset());
    error ? c.write_err(shown) : c.write_out(shown);
}

void title_console() {
    Console& c = console();
    c.set_title(code_page_to_console(services().shown_caption(), current_language().code_page,
                                     c.charset()));
}

void op_console_toggle() {
    mode = !mode;
    // The main window hides while console mode lasts and shows again after
    // it; the console's title is the caption from now on.
    services().show_main_window(!mode);
    if (mode) {
        console_open = true;
        title_console();
    }
}

uint8_t op_console_mode() {
    return mode ? 1 : 0;
}

// The operand runs before write looks at the mode, so its side effects happen even when nothing is
// shown.
void op_console_out() {
    TextHandle text;
    run_value(text);
    write(text, false);
}

void op_console_err() {
    TextHandle text;
    run_value(text);
    write(text, true);
}

void op_console_in(TextHandle& result) {
    Console& c = console();
    std::string bytes;
    if (!mode || !c.read(bytes, kReadLimit)) {
        result.make_empty();
        return;
    }
    std::string text = console_to_code_page(bytes, c.charset(), current_language().code_page);
    // Strips a whole run of line ends: "ab\r\n" gives "ab", and a blank line gives the same empty
    // text as a failed read.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    result.set_bytes(text);
}

}  // namespace

bool console_mode() {
    return mode;
}

void console_caption_shown() {
    if (mode) title_console();
}

void restore_console_title() {
    if (console_open) title_console();
}

void reset_console() {
    mode = console_open = false;
}

void register_console_elements() {
    using forms::leaf, forms::single;
    static const ElementForm on = leaf(Callback(op_console_toggle));
    static const ElementForm on_query = leaf(Callback(op_console_mode));
    static const ElementForm out = single(Callback(op_console_out), ResultType::kText);
    static const ElementForm err = single(Callback(op_console_err), ResultType::kText);
    static const ElementForm in = leaf(Callback::of(&op_console_in));
    register_form(id("console_on"), ResultType::kCommand, &on);
    register_form(id("console_on"), ResultType::kLogic, &on_query);
    register_form(id("console_out"), ResultType::kCommand, &out);
    register_form(id("console_err"), ResultType::kCommand, &err);
    register_form(id("console_in"), ResultType::kText, &in);
}

}  // namespace kv
