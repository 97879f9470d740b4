/*
 * Builds the compile forms of the interpreter's own elements and supplies the small callbacks that
 * they, parameter defaults and list properties plant in the execution list. Registration hands the
 * catalogue pointers to static forms. Later, while a program is compiled, those forms append
 * items, and during the run the callbacks read their data word through self() and fetch operands
 * from the items that follow. The list helpers turn flags known at compile time into template
 * instantiations, so a running read or write does not test which variant it is.
 */
#include "interp/elements.h"

#include "image/loader.h"
#include "image/program_tree.h"
#include "interp/compiler.h"
#include "interp/flow.h"
#include "interp/value_types.h"
#include "interp/variables.h"
#include "library/integer_operand.h"

namespace kv {

namespace {

uint8_t op_true() {
    return 1;
}
uint8_t op_false() {
    return 0;
}

// The result is written into `out`, so one template serves every value type. A sprite carries its
// emptiness in `looks`, a number or logic value is simply zero.
template <class T>
void op_empty(typename T::Entry& out) {
    if constexpr (T::type == ResultType::kNumber || T::type == ResultType::kLogic)
        out = 0;
    else if constexpr (T::type == ResultType::kText)
        out.make_empty();
    else if constexpr (T::type == ResultType::kSprite)
        out.looks.set_empty();
    else
        out.set_empty();
}

// The descriptor of a list element's item: global lists name theirs, local
// ones count from the list table's end.
template <bool kLocal>
ListDescriptor& descriptor() {
    // A local list is found by its distance from the table's end, so the same data word fits
    // wherever the local lists lie at the moment of the call.
    const int32_t d = self().data1;
    return kLocal ? list_table().from_end(d) : list_table()[d];
}

template <bool kIndex, bool kLocal>
long double op_list_read() {
    const ListDescriptor& d = descriptor<kLocal>();
    return kIndex ? d.index : d.step;
}

// A write of the index or the step. With kReal the operand runs in its real
// form (core/exec.h). An index already inside the list needs no division.
template <bool kIndex, bool kLocal, bool kReal>
void op_list_write() {
    // The position is fixed before the operand runs, because running it moves the execution
    // pointer and with it self(). The descriptor itself is looked up only afterwards, so no
    // reference into the table is held meanwhile.
    const int32_t where = kLocal ? list_table().count() - self().data1 : self().data1;
    const double value = kReal ? run_real() : static_cast<double>(run_number());
    const int32_t v = integer_operand(value);
    ListDescriptor& d = list_table()[where];
    // The unsigned comparison checks both bounds at once. With size 5, an index of 3 is stored as
    // it is, while -1 becomes 4294967295, fails the test and goes through wrap_index.
    if (kIndex) {
        d.index = static_cast<uint32_t>(v) < static_cast<uint32_t>(d.size) ? v
                                                                           : wrap_index(v, d.size);
    } else {
        // The step keeps its sign: -size < step < size.
        const int64_t magnitude = (v < 0 ? -int64_t{v} : int64_t{v}) % d.size;
        // The magnitude is taken in 64 bits because the smallest 32-bit number has no positive
        // counterpart. A step of -7 in a list of 5 gives 7 % 5 = 2 and is stored as -2.
        d.step = static_cast<int32_t>(v < 0 ? -magnitude : magnitude);
    }
}

// --- literals and constants -----------------------------------------------------------

bool compile_num(int32_t index, const ElementForm&) {
    // The literal is evaluated once, at compile time; the run only meets a constant item.
    append_number(literal_value(program_tree().program, index));
    return true;
}

bool compile_text_const(int32_t index, const ElementForm&) {
    const int32_t name = program_tree().program.items[index].name;
    TextTable& texts = text_table();
    // The refusal comes before anything is appended, so a failed attempt leaves no half-built item
    // behind.
    if (!texts.contains(name)) return false;
    // A handle of its own, so that a change of language exchanges it too.
    const int32_t entry = texts.count();
    // The count taken before the append is the new entry's index, which the planted global text
    // read then uses like that of a variable.
    texts.append(texts[name]);
    append(variable_read(ResultType::kText, Address::global), entry);
    return true;
}

using forms::constant, forms::custom, forms::leaf;

// compile_if takes these by position: the condition first, then the two branches. The trailing
// true is the condition's logic default, where `while` has false.
constexpr ParamSpec kIfParams[] = {{id("if_cond"), ResultType::kLogic, 0, true},
                                   {id("then"), ResultType::kCommand},
                                   {id("else"), ResultType::kCommand}};
constexpr ParamSpec kWhileParams[] = {{id("while_cond"), ResultType::kLogic, 0, false},
                                      {id("while_body"), ResultType::kCommand}};
constexpr ParamSpec kRepeatParams[] = {{id("repeat_num"), ResultType::kNumber, 0},
                                       {id("while_body"), ResultType::kCommand}};

void register_interp_elements() {
    // Named parameters, compiled by the structures themselves (flow.h).
    auto structure = [](bool (*compile)(int32_t, const ElementForm&),
                        std::span<const ParamSpec> params) {
        // The compile functions get their parameters from form.params, so the list is attached to
        // the form here.
        ElementForm f = custom(compile);
        f.params = params;
        return f;
    };
    // The forms are static because the catalogue is given their addresses, which must outlive this
    // call.
    static const ElementForm if_form = structure(compile_if, kIfParams);
    static const ElementForm while_form = structure(compile_while, kWhileParams);
    static const ElementForm repeat_form = structure(compile_repeat, kRepeatParams);
    static const ElementForm break_form = leaf(Callback(op_break));
    static const ElementForm exit_form = leaf(Callback(op_exit));
    static const ElementForm case_form = custom(compile_case);
    // Seconds, or one tick without them.
    static const ElementForm wait_form =
        forms::optional(Callback(op_wait), Callback(op_wait_tick), ResultType::kNumber);
    static const ElementForm num_form = custom(compile_num);
    static const ElementForm text_const_form = custom(compile_text_const);
    static const ElementForm true_form = leaf(Callback(op_true));
    static const ElementForm false_form = leaf(Callback(op_false));
    static const ElementForm zero_form = constant(0);
    static const ElementForm digit_forms[10] = {constant(0), constant(1), constant(2), constant(3),
                                                constant(4), constant(5), constant(6), constant(7),
                                                constant(8), constant(9)};

    register_form(id("if"), ResultType::kCommand, &if_form);
    register_form(id("while"), ResultType::kCommand, &while_form);
    register_form(id("repeat"), ResultType::kCommand, &repeat_form);
    register_form(id("break"), ResultType::kCommand, &break_form);
    register_form(id("exit"), ResultType::kCommand, &exit_form);
    register_form(id("case"), ResultType::kCommand, &case_form);
    register_form(id("wait"), ResultType::kCommand, &wait_form);
    register_form(id("num"), ResultType::kNumber, &num_form);
    // Digit d is registered at kDigit0 + d, so the ten digit ids must be consecutive and in
    // ascending order.
    for (int d = 0; d < 10; ++d)
        register_form(element::kDigit0 + d, ResultType::kNumber, &digit_forms[d]);
    register_form(id("deg0"), ResultType::kNumber, &zero_form);
    register_form(id("vk_nokey"), ResultType::kNumber, &zero_form);
    register_form(id("text_const"), ResultType::kText, &text_const_form);
    register_form(id("true"), ResultType::kLogic, &true_form);
    register_form(id("false"), ResultType::kLogic, &false_form);
}

}  // namespace

void append_empty_value(const ParamSpec& param) {
    // A default supplied as a callback takes precedence over the number and logic defaults and
    // over the type's empty value.
    if (param.default_value) {
        append(param.default_value());
        return;
    }
    switch (param.type) {
        case ResultType::kNumber:
            append_number(param.default_number);
            break;
        case ResultType::kLogic:
            append(param.default_logic ? Callback(op_true) : Callback(op_false));
            break;
        case ResultType::kCommand:
            // A missing command still needs one item, since the structures run or skip exactly one
            // operand per branch.
            append(op_nothing, -1);
            break;
        default:
            append(with_value_type(param.type,
                                   [](auto t) { return Callback::of(&op_empty<decltype(t)>); }));
    }
}

Callback list_element_read(bool index, bool local) {
    if (index)
        return local ? Callback(op_list_read<true, true>) : Callback(op_list_read<true, false>);
    return local ? Callback(op_list_read<false, true>) : Callback(op_list_read<false, false>);
}

// `real` must match the form in which the operand's head item was planted: it decides whether the
// write fetches its value with run_real or run_number.
Callback list_element_write(bool index, bool local, bool real) {
    if (real) {
        if (index)
            return local ? Callback(op_list_write<true, true, true>)
                         : Callback(op_list_write<true, false, true>);
        return local ? Callback(op_list_write<false, true, true>)
                     : Callback(op_list_write<false, false, true>);
    }
    if (index)
        return local ? Callback(op_list_write<true, true, false>)
                     : Callback(op_list_write<true, false, false>);
    return local ? Callback(op_list_write<false, true, false>)
                 : Callback(op_list_write<false, false, false>);
}

void register_program_elements() {
    link_variable_elements();
    register_interp_elements();
    register_media_comparisons();
    register_colour_constant();
}

}  // namespace kv
