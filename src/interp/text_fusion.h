#pragma once
// Texts read by character: the idioms with which programs walk a text one
// byte at a time compile to a read of the byte in place, with no text made.
//
//   text_ord (text_mid pos=p len=n text_input=t)      the byte at p, or 0
//   equ_text (text_mid pos=p len=n text_input=t) u    the slice compared with u
//   equ_text u (text_mid pos=p len=n text_input=t)    likewise
//
// The fused item stands where the outer element's item stood; the items of
// `text_mid` and its operands stay behind it (so the layout the compiler
// reasons about stays as it was) and the fused item runs the operands
// itself, in the order `text_mid` runs them: the position, the length, then
// the text. A text operand that is a text variable (a global, a local, or a
// list element of either) is read where it lies, without taking a handle;
// any other text operand is run into a handle of the fused item's own. A
// length that is the constant 1 is not run at all. The results are those of
// the unfused elements: the position and length are integer operands clamped
// as `text_mid` clamps them.
#include <cstdint>

#include "core/exec.h"

namespace kv {

// The fused callback for the item at `header`, an item of element
// `function_id` whose operands were just compiled behind it (the second
// operand's head at `second`, -1 for an element of one operand), or none.
Callback fused_text_operation(int32_t function_id, int32_t header, int32_t second);

}  // namespace kv
