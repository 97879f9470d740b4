#pragma once
// The operand rules of the form shapes (core/element_form.h), written once.
// The compiler follows them to append an element's code; the source builder's
// checks follow the same function to warn about what the compiler would leave
// out, so a change to a rule reaches both.
//
// `follow_form(form, item, v)` decides, for one item compiled by `form`,
// which operands are tried as which type and what their outcome makes of the
// item; `v`, the visitor, does the work of each step:
//
//   v.head(form)                 the element's own code, before its operands
//   v.first(item)                the item's first child, or v.none()
//   v.operand(child, type)       one operand tried as `type`: a Fit
//   v.operand_list(item, form)   the element's own code and every operand
//                                (groups walked in their place), each tried
//                                as form.operand: an OperandCount
//   v.parameter(item, param)     one named parameter, or its default
//   v.end_parameters(item, form) after the last parameter
//   v.without_operand(form, child, fit)
//                                optional: the operand is missing or failed
//                                (`child` is v.none() when missing)
//   v.required_failed(form, child, fit)
//                                single: the operand failed; returns the
//                                item's Fit (dropped, or told once reported)
//   v.ignored(item, form)        leaf: the operands it does not take
//   v.custom(item, form)         custom: the element's own rules, a Fit
#include <cstdint>
#include <string_view>

#include "core/element_form.h"

namespace kv {

// How an item fares: it compiles, it is left out, or it is left out and a
// message already said why (so that what holds it says nothing more).
enum class Fit : uint8_t { ok, dropped, told };

struct OperandCount {
    int32_t compiled = 0;
    bool told = false;  // some operand was left out and reported
};

// A value type as a message names it ("a number", "a logic value", ...).
constexpr std::string_view type_phrase(ResultType type) {
    constexpr std::string_view kPhrases[kResultTypeCount] = {
        "a command",    "a number", "a logic value", "a text",  "a picture",
        "a background", "a map",    "a sprite",      "a sound", "music"};
    return kPhrases[static_cast<int>(type)];
}

// Named parameters, in the order of form.params: each one given or defaulted,
// so an element of this shape always compiles. The structures with named
// parameters (if, while, repeat) compile theirs by the same rules from their
// own compile function, and the builder's checks follow this for them.
template <class Item, class Visitor>
void follow_parameters(const ElementForm& form, Item item, Visitor& v) {
    for (const ParamSpec& param : form.params)
        v.parameter(item, param);
    v.end_parameters(item, form);
}

template <class Item, class Visitor>
Fit follow_form(const ElementForm& form, Item item, Visitor& v) {
    switch (form.shape) {
        case FormShape::leaf:
            v.head(form);
            v.ignored(item, form);
            return Fit::ok;
        case FormShape::single: {
            // The operand is required: without it, or when it fails, the
            // element is left out with it.
            v.head(form);
            const auto child = v.first(item);
            if (child == v.none()) return Fit::dropped;
            const Fit f = v.operand(child, form.operand);
            return f == Fit::ok     ? Fit::ok
                   : f == Fit::told ? Fit::told
                                    : v.required_failed(form, child, f);
        }
        case FormShape::list: {
            // Every operand that compiles is kept; the element needs one.
            const OperandCount n = v.operand_list(item, form);
            return n.compiled > 0 ? Fit::ok : n.told ? Fit::told : Fit::dropped;
        }
        case FormShape::params:
            v.head(form);
            follow_parameters(form, item, v);
            return Fit::ok;
        case FormShape::optional: {
            // The operand when it compiles, else the form without it.
            v.head(form);
            const auto child = v.first(item);
            const Fit f = child == v.none() ? Fit::dropped : v.operand(child, form.operand);
            if (f != Fit::ok) v.without_operand(form, child, f);
            return Fit::ok;
        }
        case FormShape::custom:
            return v.custom(item, form);
    }
    return Fit::dropped;
}

}  // namespace kv
