/*
 * Replaces common groups of execution items by single callbacks that read their operands directly
 * instead of calling one callback per operand. At compile time fused_pair inspects the items just
 * appended behind an operator and records the chosen callback in `arithmetic` or `comparisons`.
 * The enclosing assignment, index write, `if` or `while` later recognises that callback and picks
 * a larger fusion, so inner operators must be fused first. No items are removed: fused callbacks
 * find their operands by fixed offsets and move the pointer past them. An empty Callback tells the
 * caller to keep the ordinary one.
 */
#include "interp/fusion.h"

#include <type_traits>
#include <vector>

#include "core/element_form.h"
#include "core/number_steps.h"
#include "library/integer_operand.h"
#include "interp/calls.h"
#include "interp/flow.h"
#include "interp/interrupt_free.h"

namespace kv {

namespace {

using namespace number_steps;

// Wraps a kind in a type, so that a generic lambda can pass it on as a template argument through
// decltype(A)::value.
template <Plain K>
using PlainKind = std::integral_constant<Plain, K>;

// Calls f(PlainKind<a>, PlainKind<b>): one instantiation per pair of kinds.
template <class F>
Callback with_plains(Plain a, Plain b, F f) {
    // The outer switch fixes the first kind as a type and this lambda adds the second, which gives
    // 5 x 5 = 25 instantiations per operation. Callers with a single operand pass a constant as
    // the second kind and ignore it.
    auto second = [&](auto first) -> Callback {
        switch (b) {
            case Plain::constant:
                return f(first, PlainKind<Plain::constant>{});
            case Plain::global:
                return f(first, PlainKind<Plain::global>{});
            case Plain::local:
                return f(first, PlainKind<Plain::local>{});
            case Plain::global_list:
                return f(first, PlainKind<Plain::global_list>{});
            default:
                return f(first, PlainKind<Plain::local_list>{});
        }
    };
    switch (a) {
        case Plain::constant:
            return second(PlainKind<Plain::constant>{});
        case Plain::global:
            return second(PlainKind<Plain::global>{});
        case Plain::local:
            return second(PlainKind<Plain::local>{});
        case Plain::global_list:
            return second(PlainKind<Plain::global_list>{});
        default:
            return second(PlainKind<Plain::local_list>{});
    }
}

// The two plain operands at o, read left to right.
template <Plain A, Plain B>
struct PlainPair {
    // Members are initialised in the order of their declaration, so `a` must stay before `b`.
    // Reading a list element can move the list's index: with index 2 and step 1, two reads of the
    // same list take elements 2 and 3.
    double a, b;
    explicit PlainPair(const ExecItem* o) : a(plain_value<A>(o[0])), b(plain_value<B>(o[1])) {}
};

// --- fused operations --------------------------------------------------------------
// At entry the pointer stands at the first operand's item.

template <long double (*step)(double, long double), Plain A, Plain B>
long double op_arithmetic() {
    const ExecItem* o = g_run.pc;
    g_run.pc = o + 2;
    const PlainPair<A, B> v(o);
    return on_doubles<step>(v.a, v.b);
}

// The real form: the same double, in an SSE register.
template <double (*step)(double, double), Plain A, Plain B>
double op_arithmetic_real() {
    const ExecItem* o = g_run.pc;
    g_run.pc = o + 2;
    const PlainPair<A, B> v(o);
    return step(v.a, v.b);
}

// --- two operands in their real form -------------------------------------------------
// A two-operand operator or comparison whose operands are both items with a
// real form (reads, constants, calls, operators) runs them in that form.

template <double (*step)(double, double)>
double op_real_pair_real() {
    // The left operand needs a statement of its own, because C++ does not fix the order in which
    // function arguments are evaluated and both calls advance the same pointer.
    const double left = run_real();
    return step(left, run_real());
}

// Gives the real operation the signature of a number callback. Its address also identifies the
// operator later, in real_pair_at.
template <double (*step)(double, double)>
long double op_real_pair() {
    return op_real_pair_real<step>();
}

// Its operands must already have been switched to their real form, which real_pair does before it
// hands out this callback.
template <class Test>
uint8_t op_real_comparison() {
    const double left = run_real();
    return Test::holds(left, run_real()) ? 1 : 0;
}

template <class Test, Plain A, Plain B>
uint8_t op_comparison() {
    const ExecItem* o = g_run.pc;
    g_run.pc = o + 2;
    const PlainPair<A, B> v(o);
    return Test::holds(v.a, v.b) ? 1 : 0;
}

// --- fused assignments ---------------------------------------------------------------
// The write item, then its value: a fused operation and its two operands, or
// one plain operand.

template <Address D>
inline double& destination(const ExecItem& write) {
    // `write.data1` counts from the table's start for a global and from its end for a local.
    if constexpr (D == Address::global)
        return number_table()[write.data1];
    else
        return number_table().from_end(write.data1);
}

template <long double (*step)(double, long double), Address D, Plain A, Plain B>
void op_assign_arithmetic() {
    // While a callback runs, the pointer stands one past its own item. With the write at item 10
    // the pointer is 11, the operator's item; the operands are 12 and 13, and the pointer ends at
    // 14.
    const ExecItem* write = g_run.pc - 1;
    const ExecItem* o = g_run.pc + 1;
    g_run.pc = o + 2;
    const PlainPair<A, B> v(o);
    destination<D>(*write) = on_doubles<step>(v.a, v.b);
}

// The value is an operator of two operands of any kind: they run as usual.
template <long double (*step)(double, long double), Address D>
void op_assign_pair() {
    // The write item's address is saved first, because the operands can be of any length and move
    // the pointer by amounts not known here.
    const ExecItem* write = g_run.pc - 1;
    ++g_run.pc;  // the operator's own item
    const double left = static_cast<double>(run_number());
    // The left value is rounded to double while the right one stays a long double, as the step's
    // signature asks. The right operand runs only after the left has been stored.
    const double value = static_cast<double>(step(left, run_number()));
    // The destination is looked up after both operands have run, so no reference into the number
    // table is held across them.
    destination<D>(*write) = value;
}

template <double (*step)(double, double), Address D>
void op_assign_real_pair() {
    const ExecItem* write = g_run.pc - 1;
    ++g_run.pc;  // the operator's own item
    // Both operands were planted in their real form when the operator was fused, so they must be
    // run with run_real here as well.
    const double left = run_real();
    const double value = step(left, run_real());
    destination<D>(*write) = value;
}

template <Address D, Plain A>
void op_assign_plain() {
    const ExecItem* write = g_run.pc - 1;
    const ExecItem* o = g_run.pc;
    g_run.pc = o + 1;
    destination<D>(*write) = plain_value<A>(*o);
}

// Into a list element: the element is chosen first, then the value read
// (which may move a list's index), then stored, then the list's index moves
// by its auto step, as the unfused write does.
template <Address D, Plain A>
void op_assign_plain_to_list() {
    // Choosing the entry first matters when source and target are the same list. With index 2 and
    // step 1 in a long enough list, element 2 is read, the index moves to 3, the value is stored
    // in element 2, and the index then moves to 4.
    const Where w = locate<NumberType, D>(g_run.pc[-1]);
    const ExecItem* o = g_run.pc;
    g_run.pc = o + 1;
    const double value = plain_value<A>(*o);
    number_table()[w.entry] = value;
    apply_auto_step(w.list);
}

template <long double (*step)(double, long double), Address D, Plain A, Plain B>
void op_assign_arithmetic_to_list() {
    const Where w = locate<NumberType, D>(g_run.pc[-1]);
    // The pointer stands at the operator's item, which is stepped over without being called; its
    // two operands follow it.
    const ExecItem* o = g_run.pc + 1;
    g_run.pc = o + 2;
    const PlainPair<A, B> v(o);
    number_table()[w.entry] = static_cast<double>(on_doubles<step>(v.a, v.b));
    apply_auto_step(w.list);
}

// --- list index writes -------------------------------------------------------------------
// `at = k` and `at = k + 1`: the list's index set from a plain operand, or a
// fused operation of two, read directly; an index inside the list needs no
// division.

template <bool kLocal>
inline ListDescriptor& written_list(const ExecItem& write) {
    return kLocal ? list_table().from_end(write.data1) : list_table()[write.data1];
}

// Has to give the same index as op_list_write in elements.cpp, since which of the two performs a
// program's write depends only on the shape of its operand.
inline void set_index(ListDescriptor& d, double value) {
    const int32_t v = integer_operand(value);
    d.index = static_cast<uint32_t>(v) < static_cast<uint32_t>(d.size) ? v : wrap_index(v, d.size);
}

template <bool kLocal, Plain A>
void op_index_plain() {
    const ExecItem* write = g_run.pc - 1;
    const ExecItem* o = g_run.pc;
    g_run.pc = o + 1;
    // The arguments may be evaluated in either order. The list reference only locates the
    // descriptor, and if reading the operand moves that same list's index, set_index overwrites it
    // afterwards.
    set_index(written_list<kLocal>(*write), plain_value<A>(*o));
}

// Works in doubles throughout, since the result is turned into an integer straight away.
template <double (*step)(double, double), bool kLocal, Plain A, Plain B>
void op_index_arithmetic() {
    const ExecItem* write = g_run.pc - 1;
    const ExecItem* o = g_run.pc + 1;
    g_run.pc = o + 2;
    const PlainPair<A, B> v(o);
    set_index(written_list<kLocal>(*write), step(v.a, v.b));
}

// --- fused structures -----------------------------------------------------------------
// The `if` or `while` item, then the comparison and its two operands, then the
// branches or the body. A branch or body of one command stands without a
// sequence item in front of it; the structure tests the interrupt flags
// before it runs one, as the sequence item would.

inline void run_branch() {
    // Either way the pointer ends just past the branch, which is what lets the caller skip or run
    // the next one.
    if (g_run.interrupts)
        skip_operand();
    else
        run_command();
}

template <class Test, Plain A, Plain B>
void op_if_comparison() {
    // The comparison's own item is still at the pointer but is not called, so the operands start
    // one item later.
    const ExecItem* o = g_run.pc + 1;
    const PlainPair<A, B> v(o);
    const bool holds = Test::holds(v.a, v.b);
    g_run.pc = o + 2;
    // Both branches are passed exactly once, one run and one skipped, so the pointer ends behind
    // the whole structure whatever the outcome.
    if (holds) {
        run_branch();
        skip_operand();
    } else {
        skip_operand();
        run_branch();
    }
}

template <class Test, Plain A, Plain B>
void op_while_comparison() {
    RunState& r = g_run;
    // This address stays fixed for the whole loop. Each round reads the operands again from here
    // and then sets the pointer to the body, two items further on.
    const ExecItem* o = r.pc + 1;
    LoopWatch watch = start_loop_watch();
    for (;;) {
        // The values are read anew every round, so the body's changes to variables are seen and a
        // list operand moves its index once per test.
        const PlainPair<A, B> v(o);
    const bool holds = Test::holds(v.a, v.b);
        r.pc = o + 2;
        // The body must still be skipped when the condition fails, or the pointer would stay in
        // front of it and the code after the loop would run the body once more.
        if (!holds) {
            skip_operand();
            return;
        }
        if (!r.interrupts) run_command();
        else skip_operand();
        if (r.interrupts) {  // a break ends here, any other goes on
            // Only the break flag is cleared. In two nested loops a break therefore ends the inner
            // one alone, while an exit flag stays set and ends the outer one too.
            r.interrupts &= ~static_cast<uint32_t>(kInterruptBreak);
            return;
        }
        loop_service(watch);
    }
}

// --- what was fused ---------------------------------------------------------------------

enum class Step : uint8_t { add, subtract, multiply, divide };

// Leads from a planted callback back to what it computes. An item holds only the callback, so step
// and operand kinds must be remembered here for a larger fusion to be chosen later.
struct FusedArithmetic {
    NumberFn fn;
    RealFn real;
    Step step;
    Plain a, b;
};
// The `if` and `while` versions are chosen together with the comparison, so a structure needs only
// the callback of its condition to find its own.
struct FusedComparison {
    LogicFn fn;
    CommandFn if_fn, while_fn;
};
// Filled during compilation with each callback entered once. Four steps or six comparisons times
// 25 pairs of kinds bound them to 100 and 150 entries, so a linear search is enough.
std::vector<FusedArithmetic> arithmetic;
std::vector<FusedComparison> comparisons;

template <long double (*step)(double, long double)>
NumberFn arithmetic_fn(Plain a, Plain b) {
    return with_plains(a, b, [](auto A, auto B) {
               return Callback(&op_arithmetic<step, decltype(A)::value, decltype(B)::value>);
           })
        .number;
}

template <double (*step)(double, double)>
RealFn arithmetic_real_fn(Plain a, Plain b) {
    return with_plains(a, b, [](auto A, auto B) {
               return Callback(&op_arithmetic_real<step, decltype(A)::value, decltype(B)::value>);
           })
        .real;
}

// Turns a step known at run time into a template argument, with divide as the default case. The
// steps must match those of the number version below, as both are stored as two forms of one
// operation.
RealFn arithmetic_real_fn(Step step, Plain a, Plain b) {
    switch (step) {
        case Step::add:
            return arithmetic_real_fn<add_doubles>(a, b);
        case Step::subtract:
            return arithmetic_real_fn<subtract_doubles>(a, b);
        case Step::multiply:
            return arithmetic_real_fn<multiply_doubles>(a, b);
        default:
            return arithmetic_real_fn<divide_doubles>(a, b);
    }
}

NumberFn arithmetic_fn(Step step, Plain a, Plain b) {
    switch (step) {
        case Step::add:
            return arithmetic_fn<add>(a, b);
        case Step::subtract:
            return arithmetic_fn<subtract>(a, b);
        case Step::multiply:
            return arithmetic_fn<multiply>(a, b);
        default:
            return arithmetic_fn<divide>(a, b);
    }
}

// Selects the assignment that takes in the operator and its two operands; D tells whether the
// target is counted from the start or the end of the number table.
template <long double (*step)(double, long double), Address D>
CommandFn assign_fn(Plain a, Plain b) {
    return with_plains(a, b, [](auto A, auto B) {
               return Callback(
                   &op_assign_arithmetic<step, D, decltype(A)::value, decltype(B)::value>);
           })
        .command;
}

template <Address D>
CommandFn assign_fn(Step step, Plain a, Plain b) {
    switch (step) {
        case Step::add:
            return assign_fn<add, D>(a, b);
        case Step::subtract:
            return assign_fn<subtract, D>(a, b);
        case Step::multiply:
            return assign_fn<multiply, D>(a, b);
        default:
            return assign_fn<divide, D>(a, b);
    }
}

template <class Test>
FusedComparison comparison_fns(Plain a, Plain b) {
    // All three callbacks must come from the same test and the same kinds in the same order,
    // because a structure replaces its comparison without evaluating it in any other way.
    FusedComparison c;
    c.fn = with_plains(a, b, [](auto A, auto B) {
               return Callback(&op_comparison<Test, decltype(A)::value, decltype(B)::value>);
           }).logic;
    c.if_fn = with_plains(a, b, [](auto A, auto B) {
                  return Callback(&op_if_comparison<Test, decltype(A)::value, decltype(B)::value>);
              }).command;
    c.while_fn =
        with_plains(a, b, [](auto A, auto B) {
            return Callback(&op_while_comparison<Test, decltype(A)::value, decltype(B)::value>);
        }).command;
    return c;
}

// An empty result means that the element is no arithmetic operator, which callers use to go on and
// try the comparisons.
std::optional<Step> step_of(int32_t function_id) {
    switch (function_id) {
        case id("+"):
            return Step::add;
        case id("-"):
            return Step::subtract;
        case id("*"):
            return Step::multiply;
        case id("/"):
            return Step::divide;
        default:
            return std::nullopt;
    }
}

std::optional<FusedComparison> comparison_of(int32_t function_id, Plain a, Plain b) {
    switch (function_id) {
        case id("="):
            return comparison_fns<Equal>(a, b);
        case id("<>"):
            return comparison_fns<Differ>(a, b);
        case id(">="):
            // The tests are named after the sequence from left to right. For `5 >= 3` the sequence
            // 5, 3 does not increase, so it holds; 3 >= 3 holds as well, since equal numbers do
            // not increase either.
            return comparison_fns<NotIncreasing>(a, b);
        case id("<="):
            return comparison_fns<NotDecreasing>(a, b);
        case id(">"):
            return comparison_fns<Decreasing>(a, b);
        case id("<"):
            return comparison_fns<Increasing>(a, b);
        default:
            return std::nullopt;
    }
}

// The operators of two operands in their real form, by step.
struct RealPair {
    NumberFn fn;
    RealFn real;
    CommandFn assign_global, assign_local;
};

template <double (*step)(double, double)>
RealPair real_pair_fns() {
    // The values are given by position and must follow the order of RealPair's fields; the last
    // two have the same type, so swapping them would still compile.
    return {&op_real_pair<step>, &op_real_pair_real<step>,
            &op_assign_real_pair<step, Address::global>,
            &op_assign_real_pair<step, Address::local>};
}

RealPair real_pair_of(Step step) {
    switch (step) {
        case Step::add:
            return real_pair_fns<add_doubles>();
        case Step::subtract:
            return real_pair_fns<subtract_doubles>();
        case Step::multiply:
            return real_pair_fns<multiply_doubles>();
        default:
            return real_pair_fns<divide_doubles>();
    }
}

std::optional<RealPair> real_pair_at(NumberFn fn) {
    // No record is kept for these operators: with the operand kinds left open there are only four
    // candidates, which can simply be compared.
    for (Step step : {Step::add, Step::subtract, Step::multiply, Step::divide})
        if (real_pair_of(step).fn == fn) return real_pair_of(step);
    return std::nullopt;
}

std::optional<LogicFn> real_comparison_of(int32_t function_id) {
    switch (function_id) {
        case id("="):
            return &op_real_comparison<Equal>;
        case id("<>"):
            return &op_real_comparison<Differ>;
        case id(">="):
            return &op_real_comparison<NotIncreasing>;
        case id("<="):
            return &op_real_comparison<NotDecreasing>;
        case id(">"):
            return &op_real_comparison<Decreasing>;
        case id("<"):
            return &op_real_comparison<Increasing>;
        default:
            return std::nullopt;
    }
}

// The real form of the callback of a number item, or null.
RealFn real_form_of(NumberFn fn) {
    if (fn == op_number_constant) return op_number_constant_real;
    if (RealFn read = number_read_real_form(fn)) return read;
    if (RealFn call = call_real_form(fn)) return call;
    // Finding recorded fusions here lets operators nest in real form. In `a * b + c * d` both
    // products are fused first, and the sum can then run each of them as a real operand.
    for (const FusedArithmetic& f : arithmetic)
        if (f.fn == fn) return f.real;
    if (const auto pair = real_pair_at(fn)) return pair->real;
    return nullptr;
}

const FusedComparison* fused_comparison_at(int32_t condition) {
    // The condition must consist of exactly the comparison and two one-item operands: with the
    // comparison at 20, the next free item is 23. The returned pointer leads into `comparisons`
    // and is good only until another entry is added.
    if (exec_count() != condition + 3) return nullptr;
    const LogicFn fn = exec_item(condition).fn.logic;
    for (const FusedComparison& c : comparisons)
        if (c.fn == fn) return &c;
    return nullptr;
}

}  // namespace

// Recognises an operand by its callback alone. An item already switched to its real form carries a
// different callback and no longer counts as plain.
std::optional<Plain> plain_number(const ExecItem& item) {
    if (item.fn.number == op_number_constant) return Plain::constant;
    if (item.fn.number == variable_read(ResultType::kNumber, Address::global).number)
        return Plain::global;
    if (item.fn.number == variable_read(ResultType::kNumber, Address::local).number)
        return Plain::local;
    if (item.fn.number == variable_read(ResultType::kNumber, Address::global_list).number)
        return Plain::global_list;
    if (item.fn.number == variable_read(ResultType::kNumber, Address::local_list).number)
        return Plain::local_list;
    return std::nullopt;
}

bool plant_real_form(int32_t index) {
    ExecItem& item = exec_item(index);
    const RealFn real = real_form_of(item.fn.number);
    // This test needs the item's old callback, so it has to come before the replacement below.
    // Calls are left out of the marking, because the mark promises that the interrupt flags are
    // never set.
    if (real && !call_real_form(item.fn.number)) mark_interrupt_free(Callback(real));
    if (real) item.fn = Callback(real);
    return real != nullptr;
}

// Two operands that both have a real form, at header + 1 and `second`.
Callback real_pair(int32_t function_id, int32_t header, int32_t second) {
    const auto step = step_of(function_id);
    const auto comparison = step ? std::nullopt : real_comparison_of(function_id);
    if (!step && !comparison) return {};
    // Both operands are checked before either is changed. If only one were switched, the ordinary
    // operator would then run it in a form it does not expect.
    if (!real_form_of(exec_item(header + 1).fn.number) ||
        !real_form_of(exec_item(second).fn.number))
        return {};
    plant_real_form(header + 1);
    plant_real_form(second);
    // The returned callback belongs in the header item. It must be planted there, since the
    // operands now answer only to run_real.
    return step ? Callback(real_pair_of(*step).fn) : Callback(*comparison);
}

Callback fused_pair_unmarked(int32_t function_id, int32_t header, int32_t second) {
    // Three items mean an operator with two operands of one item each. With a longer first
    // operand, say header 5 and operand items 6 to 8, `second` is 9 and only the real pair remains
    // possible.
    if (exec_count() != header + 3) return real_pair(function_id, header, second);
    const auto a = plain_number(exec_item(header + 1));
    const auto b = plain_number(exec_item(header + 2));
    if (!a || !b) return real_pair(function_id, header, second);
    if (const auto step = step_of(function_id)) {
        const NumberFn fn = arithmetic_fn(*step, *a, *b);
        bool known = false;
        for (const FusedArithmetic& f : arithmetic)
            known = known || f.fn == fn;
        // Recording the fusion is what allows an enclosing write or operator to recognise this
        // callback later; the search before it keeps duplicates out.
        if (!known) arithmetic.push_back({fn, arithmetic_real_fn(*step, *a, *b), *step, *a, *b});
        return Callback(fn);
    }
    if (const auto c = comparison_of(function_id, *a, *b)) {
        bool known = false;
        for (const FusedComparison& f : comparisons)
            known = known || f.fn == c->fn;
        if (!known) comparisons.push_back(*c);
        return Callback(c->fn);
    }
    // Reached when both operands are plain but the element is neither arithmetic nor a comparison;
    // the operator then keeps its usual callback.
    return {};
}

template <Address D>
Callback assign_pair_fn(Step step) {
    switch (step) {
        case Step::add:
            return Callback(&op_assign_pair<add, D>);
        case Step::subtract:
            return Callback(&op_assign_pair<subtract, D>);
        case Step::multiply:
            return Callback(&op_assign_pair<multiply, D>);
        default:
            return Callback(&op_assign_pair<divide, D>);
    }
}

// The list version of the fused assignment; D must be one of the two list addresses, because the
// callback locates an element and afterwards moves its list's index.
template <long double (*step)(double, long double), Address D>
CommandFn assign_to_list_fn(Plain a, Plain b) {
    return with_plains(a, b, [](auto A, auto B) {
               return Callback(
                   &op_assign_arithmetic_to_list<step, D, decltype(A)::value, decltype(B)::value>);
           })
        .command;
}

template <Address D>
CommandFn assign_to_list_fn(Step step, Plain a, Plain b) {
    switch (step) {
        case Step::add:
            return assign_to_list_fn<add, D>(a, b);
        case Step::subtract:
            return assign_to_list_fn<subtract, D>(a, b);
        case Step::multiply:
            return assign_to_list_fn<multiply, D>(a, b);
        default:
            return assign_to_list_fn<divide, D>(a, b);
    }
}

// A number write into a list element of a plain operand or a fused
// operation of two.
Callback fused_list_write(Address address, int32_t write) {
    const bool global = address == Address::global_list;
    const ExecItem& value = exec_item(write + 1);
    // The item count tells the shape of the value: write + 2 means a single item, write + 4 an
    // operator with two one-item operands. Other lengths are not fused.
    if (exec_count() == write + 2) {
        const auto a = plain_number(value);
        if (!a) return {};
        // Only the first kind matters here; the constant given as the second just satisfies
        // with_plains.
        return with_plains(*a, Plain::constant, [global](auto A, auto) {
            return global
                       ? Callback(&op_assign_plain_to_list<Address::global_list, decltype(A)::value>)
                       : Callback(&op_assign_plain_to_list<Address::local_list, decltype(A)::value>);
        });
    }
    if (exec_count() != write + 4) return {};
    for (const FusedArithmetic& f : arithmetic)
        if (f.fn == value.fn.number)
            return Callback(global ? assign_to_list_fn<Address::global_list>(f.step, f.a, f.b)
                                   : assign_to_list_fn<Address::local_list>(f.step, f.a, f.b));
    return {};
}

Callback fused_number_write_unmarked(Address address, int32_t write, int32_t value_id) {
    if (address == Address::global_list || address == Address::local_list)
        return fused_list_write(address, write);
    const bool global = address == Address::global;
    const ExecItem& value = exec_item(write + 1);
    if (exec_count() == write + 2) {
        const auto a = plain_number(value);
        if (!a) return {};
        return with_plains(*a, Plain::constant, [global](auto A, auto) {
            return global ? Callback(&op_assign_plain<Address::global, decltype(A)::value>)
                          : Callback(&op_assign_plain<Address::local, decltype(A)::value>);
        });
    }
    // A recorded operation is only taken over when exactly the write, the operator and two
    // operands are present, because the fused assignment reads them at fixed offsets.
    for (const FusedArithmetic& f : arithmetic)
        if (f.fn == value.fn.number)
            return exec_count() != write + 4
                       ? Callback()
                       : Callback(global ? assign_fn<Address::global>(f.step, f.a, f.b)
                                         : assign_fn<Address::local>(f.step, f.a, f.b));
    // An operator of two operands in their real form.
    if (const auto pair = real_pair_at(value.fn.number))
        return Callback(global ? pair->assign_global : pair->assign_local);
    // An operator of exactly two operands (its item says one more operand).
    const auto step = step_of(value_id);
    // The operator's item counts the operands after the first, so `a + b` has 1 and `a + b + c`
    // has 2. The fused assignment runs just two, and with a third the pointer would stop inside
    // the value.
    if (!step || value.data1 != 1) return {};
    return global ? assign_pair_fn<Address::global>(*step)
                  : assign_pair_fn<Address::local>(*step);
}

// The steps on doubles are used because op_index_arithmetic takes its result as a double.
template <bool kLocal, double (*step)(double, double)>
Callback index_arithmetic_fn(Plain a, Plain b) {
    return with_plains(a, b, [](auto A, auto B) {
        return Callback(&op_index_arithmetic<step, kLocal, decltype(A)::value, decltype(B)::value>);
    });
}

template <bool kLocal>
Callback index_arithmetic_fn(Step step, Plain a, Plain b) {
    switch (step) {
        case Step::add:
            return index_arithmetic_fn<kLocal, add_doubles>(a, b);
        case Step::subtract:
            return index_arithmetic_fn<kLocal, subtract_doubles>(a, b);
        case Step::multiply:
            return index_arithmetic_fn<kLocal, multiply_doubles>(a, b);
        default:
            return index_arithmetic_fn<kLocal, divide_doubles>(a, b);
    }
}

Callback fused_index_write_unmarked(bool local, int32_t write) {
    const ExecItem& value = exec_item(write + 1);
    if (exec_count() == write + 2) {
        const auto a = plain_number(value);
        if (!a) return {};
        return with_plains(*a, Plain::constant, [local](auto A, auto) {
            return local ? Callback(&op_index_plain<true, decltype(A)::value>)
                         : Callback(&op_index_plain<false, decltype(A)::value>);
        });
    }
    if (exec_count() != write + 4) return {};
    // The operator may already have been switched to its real form when the write is fused, so
    // both of its callbacks are compared.
    for (const FusedArithmetic& f : arithmetic)
        if (f.fn == value.fn.number || f.real == value.fn.real)
            return local ? index_arithmetic_fn<true>(f.step, f.a, f.b)
                         : index_arithmetic_fn<false>(f.step, f.a, f.b);
    return {};
}

namespace {

// `if` on a logic variable or list element, or on `not` of one: the value is
// read directly (a list element moves its list's index as its read would).
template <Address A, bool kNegate>
void op_if_logic() {
    // With a negation the pointer stands at the `not` item, which is stepped over, and the read
    // follows it.
    const ExecItem* read = g_run.pc + (kNegate ? 1 : 0);
    const Where w = locate<LogicType, A>(*read);
    const bool value = logic_table()[w.entry] != 0;
    // The value has been copied by now, and the index moves before a branch runs, so the branch
    // already sees the list at its next position.
    apply_auto_step(w.list);
    g_run.pc = read + 1;
    // Comparing with kNegate applies the `not`: if the variable is true and negated, true != true
    // is false and the second branch runs.
    if (value != kNegate) {
        run_branch();
        skip_operand();
    } else {
        skip_operand();
        run_branch();
    }
}

template <bool kNegate>
Callback if_logic_fn(Address a) {
    switch (a) {
        case Address::global:
            return Callback(&op_if_logic<Address::global, kNegate>);
        case Address::global_list:
            return Callback(&op_if_logic<Address::global_list, kNegate>);
        case Address::local:
            return Callback(&op_if_logic<Address::local, kNegate>);
        default:
            return Callback(&op_if_logic<Address::local_list, kNegate>);
    }
}

Callback fused_if_logic(int32_t condition) {
    // The row is looked up once, at the first call, and then kept, so `not` must be in the
    // catalogue before the first condition gets here.
    static const ElementRow* not_row = find_element(id("not"));
    const ElementForm* not_form = not_row ? not_row->form(ResultType::kLogic) : nullptr;
    const bool negated = exec_count() == condition + 2 && not_form &&
                         exec_item(condition).fn.logic == not_form->callback.logic;
    // Without a negation the condition must be one single item; a longer one, such as two joined
    // logic values, keeps the ordinary `if`.
    if (!negated && exec_count() != condition + 1) return {};
    const LogicFn read = exec_item(condition + (negated ? 1 : 0)).fn.logic;
    for (Address a :
         {Address::global, Address::global_list, Address::local, Address::local_list})
        if (read == variable_read(ResultType::kLogic, a).logic)
            return negated ? if_logic_fn<true>(a) : if_logic_fn<false>(a);
    return {};
}

}  // namespace

Callback fused_if_unmarked(int32_t condition) {
    const FusedComparison* c = fused_comparison_at(condition);
    // A comparison is tried first; what is not one may still be a bare logic variable or its
    // negation.
    return c ? Callback(c->if_fn) : fused_if_logic(condition);
}

// Only comparisons have a fused loop. For other conditions the empty result leaves op_while in
// place, which runs the condition as usual.
Callback fused_while(int32_t condition) {
    const FusedComparison* c = fused_comparison_at(condition);
    return c ? Callback(c->while_fn) : Callback();
}

// What the fusions plant never sets the interrupt flags (interrupt_free.h),
// except the fused while, which runs the message loop between rounds.
namespace {
// Empty callbacks pass through unmarked, so callers can still test the result to see whether
// anything was fused.
Callback marked(Callback fn) {
    if (fn.any) mark_interrupt_free(fn);
    return fn;
}
}  // namespace

Callback fused_pair(int32_t function_id, int32_t header, int32_t second) {
    return marked(fused_pair_unmarked(function_id, header, second));
}
Callback fused_number_write(Address address, int32_t write, int32_t value_id) {
    return marked(fused_number_write_unmarked(address, write, value_id));
}
Callback fused_index_write(bool local, int32_t write) {
    return marked(fused_index_write_unmarked(local, write));
}
Callback fused_if(int32_t condition) {
    return marked(fused_if_unmarked(condition));
}

}  // namespace kv
