// The logic elements: comparisons of numbers and texts, and the connectives.
// (The identity comparisons of media values are in interp/media_comparisons.cpp.)
//
// Comparisons, `and` and `or` evaluate their operands as a chain and stop at
// the first operand that decides the result: the remaining operands are
// skipped without running them (each operand's head skips to the end of the
// whole list), so their side effects never happen.
#include <cmath>

#include "core/element_form.h"
#include "core/number_steps.h"
#include "core/exec.h"
#include "library/collation.h"
#include "library/library_elements.h"
#include "library/text.h"

namespace kv {

namespace {

// After the operand that decided a chain: skips the ones that remain.
inline void skip_rest(int32_t remaining) {
    if (remaining > 0) skip_operand();
}

// --- numbers ----------------------------------------------------------------
// Compared exactly as doubles; a NaN compares as IEEE arithmetic says (it
// equals nothing and differs from everything).

using number_steps::Decreasing, number_steps::Differ, number_steps::Equal,
    number_steps::Increasing, number_steps::NotDecreasing, number_steps::NotIncreasing;

// data1 = operands - 1.
template <class Test>
uint8_t op_number_chain() {
    int32_t remaining = self().data1;
    double reference = static_cast<double>(run_number());
    while (remaining-- > 0) {
        const double next = static_cast<double>(run_number());
        if (!Test::holds(reference, next)) {
            skip_rest(remaining);
            return 0;
        }
        if (!Test::kFirstIsReference) reference = next;
    }
    return 1;
}

// Exactly two operands: nothing is left to skip when the test fails.
template <class Test>
uint8_t op_number_pair() {
    const double left = static_cast<double>(run_number());
    return Test::holds(left, static_cast<double>(run_number())) ? 1 : 0;
}

// One operand: the test against 0.
template <class Test>
uint8_t op_number_against_zero() {
    return Test::holds(static_cast<double>(run_number()), 0) ? 1 : 0;
}

// --- texts ------------------------------------------------------------------

// Every later text holds the same bytes as the first.
uint8_t op_equal_texts() {
    int32_t remaining = self().data1;
    TextHandle first;
    run_value(first);
    while (remaining-- > 0) {
        TextHandle next;
        run_value(next);
        if (next.view() != first.view()) {
            skip_rest(remaining);
            return 0;
        }
    }
    return 1;
}

uint8_t op_text_is_empty() {
    TextHandle t;
    run_value(t);
    return t.empty() ? 1 : 0;
}

// Each text sorts strictly after the next one in the user's locale order.
uint8_t op_texts_descending() {
    int32_t remaining = self().data1;
    TextHandle previous;
    run_value(previous);
    while (remaining-- > 0) {
        TextHandle next;
        run_value(next);
        if (!text_greater(previous, next)) {
            skip_rest(remaining);
            return 0;
        }
        previous = std::move(next);
    }
    return 1;
}

uint8_t op_text_is_not_empty() {
    TextHandle t;
    run_value(t);
    return t.empty() ? 0 : 1;
}

// --- connectives ------------------------------------------------------------

// One operand: its value, unchanged.
uint8_t op_pass() {
    return run_logic();
}

uint8_t op_and() {
    int32_t remaining = self().data1;
    do {
        if (!run_logic()) {
            skip_rest(remaining);
            return 0;
        }
    } while (remaining-- > 0);
    return 1;
}

uint8_t op_or() {
    int32_t remaining = self().data1;
    do {
        if (run_logic()) {
            skip_rest(remaining);
            return 1;
        }
    } while (remaining-- > 0);
    return 0;
}

// Every operand runs: true when an odd number of them are true.
uint8_t op_xor() {
    int32_t remaining = self().data1;
    uint8_t odd = 0;
    do {
        odd ^= run_logic() ? 1 : 0;
    } while (remaining-- > 0);
    return odd;
}

uint8_t op_not() {
    return run_logic() ? 0 : 1;
}

// --- forms ------------------------------------------------------------------

ElementForm chain(LogicFn callback, LogicFn single, ResultType operand) {
    return forms::list(Callback(callback), Callback(single), operand);
}

template <class Test>
ElementForm number_comparison() {
    ElementForm f = chain(op_number_chain<Test>, op_number_against_zero<Test>, ResultType::kNumber);
    f.pair_callback = Callback(op_number_pair<Test>);
    return f;
}

}  // namespace

void register_logic_elements() {
    static const ElementForm equal = number_comparison<Equal>();
    static const ElementForm differ = number_comparison<Differ>();
    static const ElementForm not_increasing = number_comparison<NotIncreasing>();
    static const ElementForm not_decreasing = number_comparison<NotDecreasing>();
    static const ElementForm decreasing = number_comparison<Decreasing>();
    static const ElementForm increasing = number_comparison<Increasing>();
    static const ElementForm equ_text = chain(op_equal_texts, op_text_is_empty, ResultType::kText);
    static const ElementForm text_greater_form =
        chain(op_texts_descending, op_text_is_not_empty, ResultType::kText);
    static const ElementForm and_form = chain(op_and, op_pass, ResultType::kLogic);
    static const ElementForm or_form = chain(op_or, op_pass, ResultType::kLogic);
    static const ElementForm xor_form = chain(op_xor, op_pass, ResultType::kLogic);
    static const ElementForm not_form = [] {
        ElementForm f;
        f.shape = FormShape::single;
        f.callback = Callback(op_not);
        f.operand = ResultType::kLogic;
        return f;
    }();

    register_form(id("="), ResultType::kLogic, &equal);
    register_form(id("<>"), ResultType::kLogic, &differ);
    register_form(id(">="), ResultType::kLogic, &not_increasing);
    register_form(id("<="), ResultType::kLogic, &not_decreasing);
    register_form(id(">"), ResultType::kLogic, &decreasing);
    register_form(id("<"), ResultType::kLogic, &increasing);
    register_form(id("equ_text"), ResultType::kLogic, &equ_text);
    register_form(id("text_greater"), ResultType::kLogic, &text_greater_form);
    register_form(id("and"), ResultType::kLogic, &and_form);
    register_form(id("or"), ResultType::kLogic, &or_form);
    register_form(id("xor"), ResultType::kLogic, &xor_form);
    register_form(id("not"), ResultType::kLogic, &not_form);
}

}  // namespace kv
