#pragma once
// How an element compiles as one result type: its shape (which operands it
// takes and how they are found among the item's children) and its callback.
// Each subsystem registers the forms of its own elements in the catalogue
// (register_form); the compiler reads them and stays generic.
//
//   leaf     the callback alone, no operand (constants, queries)
//   single   the first child as one operand of `operand` type
//   list     every child as an operand of `operand` type (groups flattened,
//            failed operands left out); data1 = operands - 1; with exactly one
//            operand `single_callback` replaces the callback, with exactly two
//            `pair_callback` (each when given: the pair form is only faster)
//   params   named parameters, in the order of `params`: a value parameter is
//            the first child with that ID whose own first child compiles, else
//            the default; a branch parameter is a command list
//   optional the first child as one operand when it compiles (callback);
//            otherwise no operand (single_callback)
//   custom   the element's own compile function
//
// The callback reads its operands in the order the shape appends them.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>

#include "core/catalogue.h"
#include "core/exec.h"

namespace kv {

struct ParamSpec {
    int32_t id;                  // function ID of the parameter element
    ResultType type;             // kCommand: a branch (a command list)
    double default_number = 0;   // the default of a number parameter
    bool default_logic = false;  // the default of a logic parameter
    // Text and media parameters default to the empty value, unless this
    // gives the callback that makes their default (for example the main map).
    Callback (*default_value)() = nullptr;
};

enum class FormShape : uint8_t { leaf, single, list, params, optional, custom };

struct ElementForm {
    FormShape shape = FormShape::leaf;
    Callback callback;
    ResultType operand = ResultType::kNumber;  // single, list
    Callback single_callback;           // list with one operand (optional); optional without one
    Callback pair_callback;             // list with two operands (optional)
    std::span<const ParamSpec> params;  // params
    int32_t data1 = 0;                  // leaf, single, params: the item's data
    int32_t data2 = -1;
    // custom: appends the complete code of PROGRAM item `index`; false when it
    // appended nothing (the compiler drops what it appended on failure).
    bool (*compile)(int32_t index, const ElementForm& form) = nullptr;
};

// --- builders, so that an element table reads one line per element -------------------
namespace forms {

// The callback alone, no operand.
inline ElementForm leaf(Callback callback, int32_t data1 = 0) {
    ElementForm f;
    f.callback = callback;
    f.data1 = data1;
    return f;
}

// The first child as one operand of type `operand`.
inline ElementForm single(Callback callback, ResultType operand, int32_t data1 = 0) {
    ElementForm f = leaf(callback, data1);
    f.shape = FormShape::single;
    f.operand = operand;
    return f;
}

// Every child as an operand of type `operand`; `one` (and `two`) replace the
// callback when exactly one (two) operands compile.
inline ElementForm list(Callback callback, Callback one, ResultType operand, Callback two = {}) {
    ElementForm f = leaf(callback);
    f.shape = FormShape::list;
    f.single_callback = one;
    f.pair_callback = two;
    f.operand = operand;
    return f;
}

// Named parameters, read by the callback in the order of `params`.
inline ElementForm params(Callback callback, std::span<const ParamSpec> params) {
    ElementForm f = leaf(callback);
    f.shape = FormShape::params;
    f.params = params;
    return f;
}

// The first child as an operand when it compiles (callback), else none (`none`).
inline ElementForm optional(Callback callback, Callback none, ResultType operand) {
    ElementForm f = single(callback, operand);
    f.shape = FormShape::optional;
    f.single_callback = none;
    return f;
}

inline ElementForm custom(bool (*compile)(int32_t, const ElementForm&)) {
    ElementForm f;
    f.shape = FormShape::custom;
    f.compile = compile;
    return f;
}

// A number constant: the double's bits in the item's two data words.
inline ElementForm constant(double value) {
    static_assert(sizeof(double) == 2 * sizeof(int32_t));
    ElementForm f = leaf(Callback(op_number_constant));
    int32_t words[2];
    std::memcpy(words, &value, sizeof value);
    f.data1 = words[0];
    f.data2 = words[1];
    return f;
}

}  // namespace forms

}  // namespace kv
