/*
 * Keeps a list of callbacks known never to set the interrupt flags and tells whether a range of
 * items uses no others. Noting a callback only appends it; the next query sorts the list and drops
 * repeats, so that each item then costs one binary search. The built-in elements are noted by the
 * first query, while other code adds callbacks of its own through mark_interrupt_free.
 */
#include "interp/interrupt_free.h"

#include <algorithm>
#include <vector>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "interp/elements.h"
#include "interp/flow.h"
#include "interp/variables.h"

namespace kv {

namespace {

std::vector<void (*)()> marked;
bool sorted = true;
bool elements_noted = false;

void note(Callback fn) {
    // An empty callback in the list would let an item without a callback pass the test.
    if (!fn.any) return;
    marked.push_back(fn.any);
    sorted = false;
}

// The forms of elements that compute a number or a logic value from their
// operands and do nothing else: arithmetic, comparisons, connectives.
void note_pure_elements() {
    constexpr const char* kNames[] = {"+", "-", "*", "/", "=", "<>", ">=", "<=", ">", "<",
                                      "and", "or", "xor", "not", "true", "false", "num"};
    for (const char* name : kNames) {
        const ElementRow* row = find_element(name);
        for (ResultType t : {ResultType::kNumber, ResultType::kLogic}) {
            const ElementForm* f = row ? row->form(t) : nullptr;
            if (!f || f->shape == FormShape::custom) continue;
            note(f->callback);
            note(f->single_callback);
            note(f->pair_callback);
        }
    }
    for (ResultType t : {ResultType::kNumber, ResultType::kLogic})
        for (Address a : {Address::global, Address::global_list, Address::local,
                          Address::local_list}) {
            note(variable_read(t, a));
            note(variable_write(t, a));
        }
    for (Address a :
         {Address::global, Address::global_list, Address::local, Address::local_list})
        note(number_write_real_form(a));
    for (bool index : {false, true})
        for (bool local : {false, true})
            for (bool real : {false, true}) {
                note(list_element_write(index, local, real));
                // The read does not depend on real, so it is noted twice here; sorting drops the
                // repeat.
                note(list_element_read(index, local));
            }
    note(Callback(op_number_constant));
    note(Callback(op_number_constant_real));
    note(Callback(op_sequence));
    note(Callback(op_single));
    note(Callback(op_nothing));
    note(Callback(op_if));
    note(Callback(op_sequence_pure));
}

}  // namespace

void mark_interrupt_free(Callback fn) {
    note(fn);
}

bool interrupt_free(int32_t from, int32_t to) {
    if (!elements_noted) {
        elements_noted = true;
        note_pure_elements();
    }
    if (!sorted) {
        std::sort(marked.begin(), marked.end());
        marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
        sorted = true;
    }
    // An empty range passes. Operands have items of their own in the range, so a sum with a call
    // among its operands fails at the call's item.
    for (int32_t i = from; i < to; ++i)
        if (!std::binary_search(marked.begin(), marked.end(), exec_item(i).fn.any)) return false;
    return true;
}

// The next query notes the built-in elements again, but a callback given to mark_interrupt_free
// has to be marked anew.
void clear_interrupt_free() {
    marked.clear();
    sorted = true;
    elements_noted = false;
}

}  // namespace kv
