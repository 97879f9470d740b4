// The text elements of the language: slices, joining, length, case, finding,
// single bytes, lines, and numbers shown and read as texts.
//
// Text callbacks receive the result handle and replace its value. Where an
// element works on one text, that text is evaluated straight into the result
// handle and worked on there (the operations allow the result to be their
// operand), so no temporary is needed; other text operands go into
// temporaries. Numbers used as counts, positions and codes are integer
// operands (rounded, ties to even; out of range: the most negative integer).
#include "core/element_form.h"
#include "core/exec.h"
#include "library/code_page_text.h"
#include "library/integer_operand.h"
#include "library/library_elements.h"
#include "library/number_text.h"
#include "library/text.h"
#include "library/text_constants.h"
#include "library/text_ops.h"

namespace kv {

namespace {

constexpr int32_t kIdTextInput = id("text_input");

int32_t integer() {
    return integer_operand(static_cast<double>(run_number()));
}

// --- slices: the count or position first, then the text -----------------------

void op_text_left(TextHandle& result) {
    const int32_t n = integer();
    run_value(result);
    text_left(result, result, n);
}

// From position p to the end: the last length - p bytes.
void op_text_right(TextHandle& result) {
    const int64_t p = integer();
    run_value(result);
    text_right(result, result, result.length() - p);
}

void op_text_mid(TextHandle& result) {
    const int32_t pos = integer();
    const int32_t n = integer();
    run_value(result);
    text_mid(result, result, pos, n);
}

// --- joining ------------------------------------------------------------------

// data1 = operands - 1.
void op_text_add(TextHandle& result) {
    int32_t more = self().data1;
    run_value(result);
    for (; more > 0; --more) {
        TextHandle operand;
        run_value(operand);
        result.append(operand);
    }
}

// One operand: its result passes through unchanged (a constant stays one).
void op_text_pass(TextHandle& result) {
    run_value(result);
}

// --- case -----------------------------------------------------------------------

void op_text_lower(TextHandle& result) {
    run_value(result);
    text_lower(result);
}

void op_text_upper(TextHandle& result) {
    run_value(result);
    text_upper(result);
}

// --- numbers from texts -----------------------------------------------------------

long double op_text_len() {
    TextHandle text;
    run_value(text);
    return text.length();
}

long double op_text_scan() {
    TextHandle text;
    run_value(text);
    return text_to_number(text);
}

long double op_text_find() {
    TextHandle sub, text;
    run_value(sub);
    run_value(text);
    return text_find(text, sub);
}

long double op_text_ord() {
    TextHandle text;
    run_value(text);
    return text_byte_at(text, 0);
}

long double op_textline_num() {
    TextHandle text;
    run_value(text);
    return text_line_count(text);
}

// --- texts from numbers -----------------------------------------------------------

void op_text_format(TextHandle& result) {
    text_from_number(result, static_cast<double>(run_number()));
}

// Exactly two digits, the operand clamped to 0..99.
void op_text_format2(TextHandle& result) {
    const int32_t v = integer();
    result.make_empty();
    text_append_two_digits(result, v);
}

// The low 32 bits of the operand rounded to a 64-bit integer.
void op_text_format_hex(TextHandle& result) {
    const int64_t v = integer_operand64(static_cast<double>(run_number()));
    text_hex8(result, static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The byte of the operand's low 8 bits; byte 0 gives the empty text.
void op_text_char(TextHandle& result) {
    const char byte = static_cast<char>(static_cast<uint32_t>(integer()) & 0xFF);
    if (byte == 0)
        result.make_empty();
    else
        result.set_bytes(&byte, 1);
}

// --- lines ------------------------------------------------------------------------

void op_textline_get(TextHandle& result) {
    const int32_t n = integer();
    run_value(result);
    text_line(result, result, n);
}

void op_text_crlf(TextHandle& result) {
    result = crlf_text();
}

constexpr ParamSpec kLeftParams[] = {{id("text_left_len"), ResultType::kNumber, 1},
                                     {kIdTextInput, ResultType::kText}};
constexpr ParamSpec kRightParams[] = {{id("text_right_pos"), ResultType::kNumber, 0},
                                      {kIdTextInput, ResultType::kText}};
constexpr ParamSpec kMidParams[] = {{id("text_mid_pos"), ResultType::kNumber, 0},
                                    {id("text_mid_len"), ResultType::kNumber, 1},
                                    {kIdTextInput, ResultType::kText}};
constexpr ParamSpec kFindParams[] = {{id("text_find_sub"), ResultType::kText},
                                     {kIdTextInput, ResultType::kText}};
constexpr ParamSpec kLineParams[] = {{id("textline_index"), ResultType::kNumber, 0},
                                     {kIdTextInput, ResultType::kText}};

}  // namespace

void register_text_elements() {
    using forms::leaf, forms::list, forms::params, forms::single;
    constexpr ResultType kN = ResultType::kNumber, kT = ResultType::kText;
    auto text = [](void (*fn)(TextHandle&)) { return Callback::of(fn); };

    static const ElementForm left = params(text(op_text_left), kLeftParams);
    static const ElementForm right = params(text(op_text_right), kRightParams);
    static const ElementForm mid = params(text(op_text_mid), kMidParams);
    static const ElementForm len = single(Callback(op_text_len), kT);
    static const ElementForm add = list(text(op_text_add), text(op_text_pass), kT);
    static const ElementForm scan = single(Callback(op_text_scan), kT);
    static const ElementForm format = single(text(op_text_format), kN);
    static const ElementForm format2 = single(text(op_text_format2), kN);
    static const ElementForm format_hex = single(text(op_text_format_hex), kN);
    static const ElementForm lower = single(text(op_text_lower), kT);
    static const ElementForm upper = single(text(op_text_upper), kT);
    static const ElementForm find = params(Callback(op_text_find), kFindParams);
    static const ElementForm ord = single(Callback(op_text_ord), kT);
    static const ElementForm chr = single(text(op_text_char), kN);
    static const ElementForm line_count = single(Callback(op_textline_num), kT);
    static const ElementForm line = params(text(op_textline_get), kLineParams);
    static const ElementForm crlf = leaf(text(op_text_crlf));

    register_form(id("text_left"), kT, &left);
    register_form(id("text_right"), kT, &right);
    register_form(id("text_mid"), kT, &mid);
    register_form(id("text_len"), kN, &len);
    register_form(id("text_add"), kT, &add);
    register_form(id("text_scan"), kN, &scan);
    register_form(id("text_format"), kT, &format);
    register_form(id("text_format2"), kT, &format2);
    register_form(id("text_format_hex"), kT, &format_hex);
    register_form(id("text_lower"), kT, &lower);
    register_form(id("text_upper"), kT, &upper);
    register_form(id("text_find"), kN, &find);
    register_form(id("text_ord"), kN, &ord);
    register_form(id("text_char"), kT, &chr);
    register_form(id("textline_num"), kN, &line_count);
    register_form(id("textline_get"), kT, &line);
    register_form(id("text_crlf"), kT, &crlf);

    crlf_text();  // the shared CR LF record exists from start-up on
}

}  // namespace kv
