#pragma once
// The callbacks of the identity comparisons of media values, for any handle
// type with same_record() and is_empty_value() (the media handles): operands
// are equal when they refer to the same shared record, whatever their
// contents. `RecordOf::of(value)` gives the handle of a value's record (a
// sprite object's record is its looks).
#include <cstdint>

#include "core/exec.h"

namespace kv {

struct ValueIsHandle {
    template <class Value>
    static const Value& of(const Value& value) {
        return value;
    }
};

// data1 = operands - 1: every later operand refers to the first one's record;
// the chain stops at the first that does not, skipping the rest unrun.
template <class Value, class RecordOf = ValueIsHandle>
uint8_t op_same_records() {
    int32_t remaining = self().data1;
    Value first;
    run_value(first);
    while (remaining-- > 0) {
        Value next;
        run_value(next);
        if (!RecordOf::of(next).same_record(RecordOf::of(first))) {
            if (remaining > 0) skip_operand();
            return 0;
        }
    }
    return 1;
}

// One operand: whether it is the type's shared empty value.
template <class Value, class RecordOf = ValueIsHandle>
uint8_t op_is_empty_value() {
    Value value;
    run_value(value);
    return RecordOf::of(value).is_empty_value() ? 1 : 0;
}

}  // namespace kv
