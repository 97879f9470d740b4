// The numeric elements: operators, functions of one number, bit operations,
// the random generator and the numeric constants.
//
// Number callbacks return extended precision. An operator with several
// operands keeps its running value as a double: each step combines the
// running value (left) with the next operand's extended value (right) and
// rounds the result, so every build gets the same digits.
#include <cmath>
#include <cstring>

#include "core/element_form.h"
#include "core/exec.h"
#include "core/number_steps.h"
#include "library/factorial.h"
#include "library/library_elements.h"
#include "library/number_conversions.h"
#include "library/random.h"

namespace kv {

namespace {

// --- operators with several operands ----------------------------------------

// data1 = operands - 1; the operands follow left to right.
template <long double (*step)(double, long double)>
long double op_fold() {
    // With three operands data1 is 2: one operand is read before the loop and two inside it. The
    // count must match the operands that follow, since each run_number() consumes the next one.
    int32_t more = self().data1;
    double value = static_cast<double>(run_number());
    for (; more > 0; --more)
        value = static_cast<double>(step(value, run_number()));
    // Already rounded to a double, so widening it to the return type adds no digits.
    return value;
}

// Exactly two operands: the same steps without the loop.
template <long double (*step)(double, long double)>
long double op_pair() {
    // Kept in its own statement so that the left operand runs before the right one.
    const double left = static_cast<double>(run_number());
    // The cast repeats the rounding op_fold does after each step; without it two operands could
    // give other digits here than in the loop.
    return static_cast<double>(step(left, run_number()));
}

using number_steps::add, number_steps::subtract, number_steps::multiply, number_steps::divide;

// The remainder with the sign of the dividend; by 0 it is NaN.
long double remainder(double a, long double b) {
    // The quotient is truncated toward zero, so -7 and 3 give -1, while 7 and -3 give 1.
    return std::fmod(static_cast<long double>(a), b);
}
long double power(double a, long double b) {
    // A negative base with a fractional exponent gives NaN; an exponent of 0 gives 1 for every
    // base.
    return std::pow(static_cast<long double>(a), b);
}

// The one-operand case of the `minus` form, where there is nothing to subtract from.
long double op_negate() {
    return -run_number();
}
// The one-operand case of the `divided` form: 4 gives 0.25, and 0 gives an infinity rather than
// stopping the program.
long double op_reciprocal() {
    return 1.0L / run_number();
}

// --- functions of one number ------------------------------------------------

template <long double (*f)(long double)>
long double op_unary() {
    // The function is a template argument, so each element gets a plain callback of its own.
    // Operand and result both stay in extended precision; unlike op_fold, nothing is rounded to a
    // double here.
    return f(run_number());
}

long double inc(long double a) {
    return a + 1;
}
long double dec(long double a) {
    return a - 1;
}
long double sine(long double a) {
    return std::sin(a);
}
long double cosine(long double a) {
    return std::cos(a);
}
long double tangent(long double a) {
    return std::tan(a);
}
long double cotangent(long double a) {
    // At 0 the tangent is 0 and the division gives an infinity.
    return 1.0L / std::tan(a);
}
// An operand outside -1 to 1 gives NaN, here and in arccosine.
long double arcsine(long double a) {
    return std::asin(a);
}
long double arccosine(long double a) {
    return std::acos(a);
}
long double arctangent(long double a) {
    return std::atan(a);
}
// The arctangent of 1 / a: 0 gives pi/2, a negative a a negative angle.
long double arccotangent(long double a) {
    // The result lies between -pi/2 and pi/2, not between 0 and pi: -1 gives -pi/4, not 3pi/4.
    return std::atan(1.0L / a);
}
long double integer_part(long double a) {
    // 2.9 gives 2 and -2.9 gives -2. Values that do not fit 32 bits, and a NaN, give -2147483648.
    return truncate_to_int32(a);
}
long double fraction(long double a) {
    // The fraction keeps the sign of the operand: -2.75 truncates to -2 and leaves -0.75. This
    // relies on the truncated value fitting in 32 bits.
    return a - truncate_to_int32(a);
}
long double absolute(long double a) {
    return std::fabs(a);
}
long double square_root(long double a) {
    return std::sqrt(a);
}
long double factorial(long double a) {
    // The operand is narrowed to a double first, so digits beyond that precision do not reach
    // factorial_of.
    return factorial_of(static_cast<double>(a));
}
long double degrees_to_radians(long double a) {
    // The factor is pi/180 held as a double; only the multiplication runs in extended precision.
    return a * 0.017453292519943295;
}
long double radians_to_degrees(long double a) {
    return a * 57.29577951308232;
}
// For both logarithms 0 gives negative infinity and a negative operand gives NaN.
long double decimal_logarithm(long double a) {
    return std::log10(a);
}
long double natural_logarithm(long double a) {
    return std::log(a);
}
long double natural_exponent(long double a) {
    return std::exp(a);
}
long double square(long double a) {
    return a * a;
}

// --- the random generator ---------------------------------------------------

// The operand first, then the draw; without an operand, the draw alone.
long double op_rand_scaled() {
    // The operand gets its own statement because C++ leaves the order of evaluation within a
    // product open. An operand that itself draws a random number must take its draw first, or the
    // sequence of results would change.
    const long double a = run_number();
    return a * draw_random();
}

long double op_rand() {
    return draw_random();
}

// --- bit operations on 32-bit words -----------------------------------------

template <uint32_t (*step)(uint32_t, uint32_t)>
long double op_bits() {
    // Every operand passes through to_word before it is combined, so -1 enters as 4294967295, and
    // `and` with 255 then gives 255.
    int32_t more = self().data1;
    uint32_t word = to_word(run_number());
    for (; more > 0; --more)
        word = step(word, to_word(run_number()));
    // The word is unsigned, so the result lies in 0 to 4294967295 and is never negative.
    return word;
}

uint32_t bit_and(uint32_t a, uint32_t b) {
    return a & b;
}
uint32_t bit_or(uint32_t a, uint32_t b) {
    return a | b;
}
uint32_t bit_xor(uint32_t a, uint32_t b) {
    return a ^ b;
}

// The one-operand counterpart of op_bits, with the same conversion on the way in and the same
// unsigned result.
template <uint32_t (*f)(uint32_t)>
long double op_word() {
    return f(to_word(run_number()));
}

uint32_t complement(uint32_t w) {
    // 0 gives 4294967295, the value of bit_max, not -1.
    return ~w;
}
uint32_t rotate_left(uint32_t w) {
    // Moves the word by one bit, and the top bit comes back in at the bottom: 2147483649 (bits 31
    // and 0) gives 3.
    return (w << 1) | (w >> 31);
}
uint32_t rotate_right(uint32_t w) {
    // Undoes rotate_left: bit 0 moves to bit 31, so 1 gives 2147483648.
    return (w >> 1) | (w << 31);
}

// --- forms ------------------------------------------------------------------

ElementForm list_of_numbers(NumberFn callback, NumberFn one = nullptr, NumberFn two = nullptr) {
    // A null `one` or `two` becomes an empty Callback, meaning that the form has no special
    // callback for that operand count.
    return forms::list(Callback(callback), one ? Callback(one) : Callback(), ResultType::kNumber,
                       two ? Callback(two) : Callback());
}

ElementForm one_number(NumberFn callback) {
    return forms::single(Callback(callback), ResultType::kNumber);
}

// The pointer is not owned; it must refer to a form that outlives the registration, which is why
// the forms below are static.
struct Registration {
    int32_t id;
    const ElementForm* form;
};

}  // namespace

void register_number_elements() {
    static const ElementForm plus = list_of_numbers(op_fold<add>, nullptr, op_pair<add>);
    static const ElementForm minus =
        list_of_numbers(op_fold<subtract>, op_negate, op_pair<subtract>);
    static const ElementForm times = list_of_numbers(op_fold<multiply>, nullptr, op_pair<multiply>);
    static const ElementForm divided =
        list_of_numbers(op_fold<divide>, op_reciprocal, op_pair<divide>);
    static const ElementForm mod = list_of_numbers(op_fold<remainder>);
    static const ElementForm pow = list_of_numbers(op_fold<power>);
    static const ElementForm inc_form = one_number(op_unary<inc>);
    static const ElementForm dec_form = one_number(op_unary<dec>);

    static const ElementForm sin_form = one_number(op_unary<sine>);
    static const ElementForm cos_form = one_number(op_unary<cosine>);
    static const ElementForm tg_form = one_number(op_unary<tangent>);
    static const ElementForm cotg_form = one_number(op_unary<cotangent>);
    static const ElementForm arcsin_form = one_number(op_unary<arcsine>);
    static const ElementForm arccos_form = one_number(op_unary<arccosine>);
    static const ElementForm arctg_form = one_number(op_unary<arctangent>);
    static const ElementForm arccotg_form = one_number(op_unary<arccotangent>);
    static const ElementForm integer_form = one_number(op_unary<integer_part>);
    static const ElementForm frac_form = one_number(op_unary<fraction>);
    static const ElementForm abs_form = one_number(op_unary<absolute>);
    static const ElementForm sqrt_form = one_number(op_unary<square_root>);
    static const ElementForm fact_form = one_number(op_unary<factorial>);
    static const ElementForm degrad_form = one_number(op_unary<degrees_to_radians>);
    static const ElementForm raddeg_form = one_number(op_unary<radians_to_degrees>);
    static const ElementForm log_form = one_number(op_unary<decimal_logarithm>);
    static const ElementForm ln_form = one_number(op_unary<natural_logarithm>);
    static const ElementForm nexp_form = one_number(op_unary<natural_exponent>);
    static const ElementForm sqr_form = one_number(op_unary<square>);
    static const ElementForm rand_form =
        forms::optional(Callback(op_rand_scaled), Callback(op_rand), ResultType::kNumber);

    static const ElementForm and_form = list_of_numbers(op_bits<bit_and>);
    static const ElementForm or_form = list_of_numbers(op_bits<bit_or>);
    static const ElementForm xor_form = list_of_numbers(op_bits<bit_xor>);
    static const ElementForm not_form = one_number(op_word<complement>);
    static const ElementForm left_form = one_number(op_word<rotate_left>);
    static const ElementForm right_form = one_number(op_word<rotate_right>);
    static const ElementForm bit_max = forms::constant(4294967295.0);

    static const ElementForm pi = forms::constant(3.141592653589793);
    static const ElementForm pi2 = forms::constant(6.283185307179586);
    static const ElementForm euler = forms::constant(2.718281828459045);
    static const ElementForm deg45 = forms::constant(0.7853981633974483);
    static const ElementForm deg90 = forms::constant(1.5707963267948966);
    static const ElementForm deg135 = forms::constant(2.356194490192345);
    static const ElementForm deg225 = forms::constant(3.9269908169872414);
    static const ElementForm deg270 = forms::constant(4.71238898038469);
    static const ElementForm deg315 = forms::constant(5.497787143782138);
    static const ElementForm bod32 = forms::constant(0.03125);
    static const ElementForm minus_one = forms::constant(-1);

    // deg0 (113) is the constant 0 that the interpreter registers with the digits.
    const Registration rows[] = {
        {id("+"), &plus},
        {id("-"), &minus},
        {id("*"), &times},
        {id("/"), &divided},
        {id("mod"), &mod},
        {id("power"), &pow},
        {id("inc"), &inc_form},
        {id("dec"), &dec_form},
        {id("sin"), &sin_form},
        {id("cos"), &cos_form},
        {id("tg"), &tg_form},
        {id("cotg"), &cotg_form},
        {id("arcsin"), &arcsin_form},
        {id("arccos"), &arccos_form},
        {id("arctg"), &arctg_form},
        {id("arccotg"), &arccotg_form},
        {id("integer"), &integer_form},
        {id("frac"), &frac_form},
        {id("abs"), &abs_form},
        {id("sqrt"), &sqrt_form},
        {id("fact"), &fact_form},
        {id("rand"), &rand_form},
        {id("degrad"), &degrad_form},
        {id("raddeg"), &raddeg_form},
        {id("log"), &log_form},
        {id("ln"), &ln_form},
        {id("nexp"), &nexp_form},
        {id("sqr"), &sqr_form},
        {id("bit_and"), &and_form},
        {id("bit_or"), &or_form},
        {id("bit_xor"), &xor_form},
        {id("bit_not"), &not_form},
        {id("bit_max"), &bit_max},
        {id("bit_left"), &left_form},
        {id("bit_right"), &right_form},
        {id("pi"), &pi},
        {id("pi2"), &pi2},
        {id("euler"), &euler},
        {id("deg45"), &deg45},
        {id("deg90"), &deg90},
        {id("deg135"), &deg135},
        {id("deg180"), &pi},
        {id("deg225"), &deg225},
        {id("deg270"), &deg270},
        {id("deg315"), &deg315},
        {id("bod32"), &bod32},
        {id("-1"), &minus_one},
    };
    for (const Registration& r : rows)
        register_form(r.id, ResultType::kNumber, r.form);
}

}  // namespace kv
