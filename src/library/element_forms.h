#pragma once
// Small builders of compile forms for the library's element tables, so that
// each table reads as one line per element: its shape, its callback, its
// operands.
#include <span>

#include "interp/core/element_form.h"

namespace kv::forms {

// The callback alone, no operand.
inline ElementForm leaf(Callback callback) {
    ElementForm f;
    f.callback = callback;
    return f;
}

// The first child as one operand of type `operand`.
inline ElementForm single(Callback callback, ResultType operand) {
    ElementForm f;
    f.shape = FormShape::single;
    f.callback = callback;
    f.operand = operand;
    return f;
}

// Every child as an operand of type `operand`; `one` replaces the callback
// when exactly one operand compiles.
inline ElementForm list(Callback callback, Callback one, ResultType operand) {
    ElementForm f;
    f.shape = FormShape::list;
    f.callback = callback;
    f.single_callback = one;
    f.operand = operand;
    return f;
}

// Named parameters, read by the callback in the order of `params`.
inline ElementForm params(Callback callback, std::span<const ParamSpec> params) {
    ElementForm f;
    f.shape = FormShape::params;
    f.callback = callback;
    f.params = params;
    return f;
}

}  // namespace kv::forms
