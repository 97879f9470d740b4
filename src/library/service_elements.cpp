// The elements of date and time, running other programs, the program's own
// path, the current language and its code page. Thin callbacks over
// date_time.h, program_run.h and language_state.h, which hold the rules.
#include <cstdint>
#include <iterator>
#include <string>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "library/date_time.h"
#include "library/file_state.h"
#include "library/language_state.h"
#include "library/library_elements.h"
#include "library/program_run.h"
#include "library/text.h"
#include "platform/host.h"
#include "process/language.h"
#include "process/process_state.h"

namespace kv {

namespace {

// Evaluates the next operand of the running element and narrows it to double. Each call moves on
// to another operand, so a callback must call it exactly once per operand, in order.
double number_operand() {
    return static_cast<double>(run_number());
}

// --- date and time ----------------------------------------------------------------------

long double op_date_time() {
    return date_time_now(host().clock);
}
void op_set_date_time() {
    // Without the right to set the clock the request is ignored.
    date_time_set(host().clock, number_operand());
}
long double op_date_time_utc() {
    return date_time_utc(number_operand());
}
long double op_date_time_local() {
    return date_time_local(number_operand());
}

// The operands come in the order of the parameters: year, month, day, hour,
// minute, second, millisecond.
long double op_date_time_make() {
    // The operands are read in a loop because C++ leaves the evaluation order of call arguments
    // open: seven number_operand() calls written inside the call below could take the day for the
    // year.
    double parts[7];
    for (double& part : parts)
        part = number_operand();
    return date_time_make(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
}

// The order of the enumerators is fixed by register_date_time, which stores its loop index as
// data1 for op_date_part to cast back. Element 498 has index 3 and so yields the weekday; moving
// an enumerator would change what the numbers return.
enum class DatePart : int32_t { year, month, day, weekday, hour, minute, second, millisecond };

// data1: the DatePart.
long double op_date_part() {
    const auto part = static_cast<DatePart>(self().data1);
    const SystemTime& t = date_time_parts(number_operand());
    switch (part) {
        case DatePart::year:
            return t.year;
        case DatePart::month:
            return t.month;
        case DatePart::day:
            return t.day;
        case DatePart::weekday:
            return t.weekday;
        case DatePart::hour:
            return t.hour;
        case DatePart::minute:
            return t.minute;
        case DatePart::second:
            return t.second;
        case DatePart::millisecond:
            return t.millisecond;
    }
    // Reached only with a data1 outside 0 to 7, which the registration loop does not produce.
    return 0;
}

// One body serves the five text forms. The formatting function is a template argument, so each
// instantiation is a plain function of its own whose address can be registered, and no data1 is
// needed to tell them apart.
template <std::string (*Form)(double)>
void op_date_text(TextHandle& result) {
    result.set_bytes(Form(number_operand()));
}

// --- programs --------------------------------------------------------------------------

void op_exec_name(TextHandle& result) {
    result.set_bytes(process().program_path);
}

// Shared by the three exec callbacks. The command text is held in a local handle, so the view
// passed on stays valid through the whole run, including a wait, and the record is released on
// return.
uint32_t run_operand(bool wait) {
    TextHandle command;
    run_value(command);
    return run_command(file_state(), command.view(), wait);
}
// The result is dropped, so a program can notice a failure here only through the error flag raised
// in the file state.
void op_exec() {
    run_operand(false);
}
void op_exec_wait_command() {
    run_operand(true);
}
// The unsigned result widens without a sign: 0xFFFFFFFF arrives as 4294967295, not as -1.
long double op_exec_wait() {
    return run_operand(true);
}

// --- language and code page -------------------------------------------------------------

long double op_language() {
    return current_language().id;
}
void op_set_language() {
    change_language(number_operand());
}
long double op_code_page() {
    return current_language().code_page;
}
void op_set_code_page() {
    change_code_page(number_operand());
}

// --- forms ------------------------------------------------------------------------------

constexpr ResultType kCommand = ResultType::kCommand;
using forms::leaf, forms::single;

constexpr ResultType kNumber = ResultType::kNumber;
constexpr ResultType kText = ResultType::kText;

constexpr ParamSpec kMakeParams[] = {
    {id("date_time_make_year"), kNumber, 1601}, {id("date_time_make_month"), kNumber, 1},
    {id("date_time_make_day"), kNumber, 1},     {id("date_time_make_hour"), kNumber, 0},
    {id("date_time_make_minute"), kNumber, 0},  {id("date_time_make_second"), kNumber, 0},
    {id("date_time_make_msec"), kNumber, 0},
};

void register_date_time() {
    static const ElementForm now = leaf(Callback(op_date_time));
    static const ElementForm set_now = single(Callback(op_set_date_time), kNumber);
    static const ElementForm utc = single(Callback(op_date_time_utc), kNumber);
    static const ElementForm local = single(Callback(op_date_time_local), kNumber);
    static const ElementForm make = [] {
        ElementForm f;
        f.shape = FormShape::params;
        f.callback = Callback(op_date_time_make);
        f.params = kMakeParams;
        return f;
    }();
    register_form(id("date_time"), kNumber, &now);
    register_form(id("date_time"), kCommand, &set_now);
    register_form(id("date_time_utc"), kNumber, &utc);
    register_form(id("date_time_local"), kNumber, &local);
    register_form(id("date_time_make"), kNumber, &make);

    // The parts in the order of op_date_part's index.
    static constexpr int32_t kPartIds[] = {id("date_year"),    id("date_month"), id("date_day"),
                                           id("date_weekday"), id("time_hour"),  id("time_minute"),
                                           id("time_second"),  id("time_msec")};
    static ElementForm parts[std::size(kPartIds)];
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPartIds)); ++i) {
        parts[i] = single(Callback(op_date_part), kNumber, i);
        register_form(kPartIds[i], kNumber, &parts[i]);
    }

    static const ElementForm texts[] = {
        single(Callback::of(&op_date_text<date_text_eu>), kNumber),
        single(Callback::of(&op_date_text<date_text_us>), kNumber),
        single(Callback::of(&op_date_text<date_text_iso>), kNumber),
        single(Callback::of(&op_date_text<time_text_24>), kNumber),
        single(Callback::of(&op_date_text<time_text_12>), kNumber),
    };
    static constexpr int32_t kTextIds[] = {id("date_text_eu"), id("date_text_us"),
                                           id("date_text_iso"), id("time_text_24"),
                                           id("time_text_12")};
    static_assert(std::size(kTextIds) == std::size(texts));
    for (size_t i = 0; i < std::size(kTextIds); ++i)
        register_form(kTextIds[i], kText, &texts[i]);
}

void register_system_services() {
    static const ElementForm exec_name = leaf(Callback::of(&op_exec_name));
    static const ElementForm exec = single(Callback(op_exec), kText);
    static const ElementForm exec_wait_command = single(Callback(op_exec_wait_command), kText);
    static const ElementForm exec_wait = single(Callback(op_exec_wait), kText);
    static const ElementForm language = leaf(Callback(op_language));
    static const ElementForm set_language = single(Callback(op_set_language), kNumber);
    static const ElementForm code_page = leaf(Callback(op_code_page));
    static const ElementForm set_code_page = single(Callback(op_set_code_page), kNumber);
    register_form(id("exec_name"), kText, &exec_name);
    register_form(id("exec"), kCommand, &exec);
    register_form(id("exec_wait"), kCommand, &exec_wait_command);
    register_form(id("exec_wait"), kNumber, &exec_wait);
    register_form(id("language"), kNumber, &language);
    register_form(id("language"), kCommand, &set_language);
    register_form(id("code_page"), kNumber, &code_page);
    register_form(id("code_page"), kCommand, &set_code_page);
}

}  // namespace

void register_service_elements() {
    // Registration runs once, after start-up has chosen the language and
    // before the program runs: the language `language` comes back to.
    remember_startup_language();
    // The two groups share no element number, so neither depends on the other having been
    // registered first.
    register_date_time();
    register_system_services();
}

}  // namespace kv
