/*
 * Supplies the callbacks that read and write variables, extend texts, and push and pop the entries
 * of a frame. The selecting functions turn a value type and an address into one template instance
 * while compiling, so a running callback has no type or address left to choose. Callbacks take
 * their data from their own item and run the items behind it for operands, sharing the execution
 * pointer and the value tables. Locals and arguments sit at the end of the same tables as the
 * globals, so pushes and pops must balance.
 */
#include "interp/variables.h"

#include "core/element_form.h"
#include "interp/interrupt_free.h"
#include "graphics/graphic_area.h"

namespace kv {

namespace {

template <class T, Address A>
auto read_scalar() {
    // The entry is located and its value copied before the list's automatic step, so the step
    // cannot affect this access.
    const Where w = locate<T, A>(self());
    const typename T::Entry value = T::table()[w.entry];
    apply_auto_step(w.list);
    if constexpr (T::type == ResultType::kNumber)
        return static_cast<long double>(value);
    else
        return value;
}

// The real form of a number read.
template <Address A>
double read_real() {
    const Where w = locate<NumberType, A>(self());
    const double value = number_table()[w.entry];
    apply_auto_step(w.list);
    return value;
}

template <class T, Address A>
void read_value(typename T::Entry& out) {
    const Where w = locate<T, A>(self());
    out = T::table()[w.entry];
    apply_auto_step(w.list);
}

template <class T, Address A>
void write_value() {
    // The target is fixed before the operand runs, so an operand that changes a list's position
    // does not redirect the write. What is kept is an entry index, not a reference, because a call
    // in the operand may append to the same table.
    const Where w = locate<T, A>(self());
    const typename T::Entry value = evaluate<T>();
    store<T>(T::table()[w.entry], value);
    apply_auto_step(w.list);
    // The graphic area always has the main map's size.
    if constexpr (T::type == ResultType::kMap)
        if (w.entry == 0) main_map_assigned();
}

template <Address A>
void write_real() {
    const Where w = locate<NumberType, A>(self());
    const double value = run_real();
    number_table()[w.entry] = value;
    apply_auto_step(w.list);
}

template <Address A, uint8_t kValue>
void write_logic_constant() {
    const Where w = locate<LogicType, A>(self());
    // The constant is never run, so the pointer is moved past it by hand; otherwise its item would
    // be the next to run.
    ++g_run.pc;  // the constant's item
    logic_table()[w.entry] = kValue;
    apply_auto_step(w.list);
}

template <class T>
void push_copies() {
    const ExecItem& item = self();
    auto& table = T::table();
    // With data1 12 and data2 3 the table grows by three copies of entry 12, or by three new
    // entries if it has no entry 12.
    if (table.contains(item.data1))
        table.append_copies(item.data1, item.data2);
    else
        for (int32_t i = 0; i < item.data2; ++i)
            table.append();
}

template <class T>
void push_argument() {
    // The operand runs in full before the table grows, so the new entry does not yet shift locals
    // that the operand finds by their distance from the end.
    T::table().append(evaluate<T>());
}

template <class T>
void pop_values() {
    T::table().remove_last(self().data1);
}

template <class T, Address A>
Callback read_callback() {
    // Numbers and logic values are returned, while the other types fill an object of the caller's,
    // so the two kinds need different callback forms.
    if constexpr (T::type == ResultType::kNumber || T::type == ResultType::kLogic)
        return Callback(&read_scalar<T, A>);
    else
        return Callback::of(&read_value<T, A>);
}

template <class T>
Callback read_for(Address a) {
    switch (a) {
        case Address::global:
            return read_callback<T, Address::global>();
        case Address::global_list:
            return read_callback<T, Address::global_list>();
        case Address::local:
            return read_callback<T, Address::local>();
        default:
            return read_callback<T, Address::local_list>();
    }
}

template <class T>
Callback write_for(Address a) {
    switch (a) {
        case Address::global:
            return Callback(&write_value<T, Address::global>);
        case Address::global_list:
            return Callback(&write_value<T, Address::global_list>);
        case Address::local:
            return Callback(&write_value<T, Address::local>);
        default:
            return Callback(&write_value<T, Address::local_list>);
    }
}

// The operands behind the item, joined.
void join_operands(int32_t operands, TextHandle& joined) {
    if (operands == 1) {
        run_value(joined);
        return;
    }
    for (int32_t i = 0; i < operands; ++i) {
        TextHandle part;
        run_value(part);
        joined.append(part);
    }
}

// The operands are joined before the variable is touched, so they still see its old text:
// appending the variable itself and "c" to "ab" joins "abc" first and gives "ababc".
template <Address A>
void append_text() {
    const ExecItem& item = self();
    const int32_t where = item.data1;
    TextHandle tail;
    join_operands(item.data2, tail);
    TextTable& texts = text_table();
    // Looked up only after the operands have run, since they may have changed the table and a
    // reference taken earlier might no longer hold.
    TextHandle& entry = A == Address::global ? texts[where] : texts.from_end(where);
    entry.append(tail);
}

// Joining first keeps the operands in their written order: "a" and "b" put before "c" give "abc",
// not "bac".
template <Address A>
void prepend_text() {
    const ExecItem& item = self();
    const int32_t where = item.data1;
    TextHandle head;
    join_operands(item.data2, head);
    TextTable& texts = text_table();
    TextHandle& entry = A == Address::global ? texts[where] : texts.from_end(where);
    entry.prepend(head);
}

}  // namespace

// Meant for plain variables: any address other than global gets the form that counts from the end
// of the table, and no list is consulted.
Callback text_append(Address address) {
    return address == Address::global ? Callback(&append_text<Address::global>)
                                      : Callback(&append_text<Address::local>);
}

Callback text_prepend(Address address) {
    return address == Address::global ? Callback(&prepend_text<Address::global>)
                                      : Callback(&prepend_text<Address::local>);
}

Callback variable_read(ResultType type, Address address) {
    return with_value_type(type, [address](auto t) { return read_for<decltype(t)>(address); });
}

// Recognises a read by comparing its address with the four number instances above; for any other
// function the result is null and the caller has to keep the number form.
RealFn number_read_real_form(NumberFn read) {
    if (read == &read_scalar<NumberType, Address::global>) return &read_real<Address::global>;
    if (read == &read_scalar<NumberType, Address::global_list>)
        return &read_real<Address::global_list>;
    if (read == &read_scalar<NumberType, Address::local>) return &read_real<Address::local>;
    if (read == &read_scalar<NumberType, Address::local_list>)
        return &read_real<Address::local_list>;
    return nullptr;
}

Callback variable_write(ResultType type, Address address) {
    return with_value_type(type, [address](auto t) { return write_for<decltype(t)>(address); });
}

Callback number_write_real_form(Address a) {
    switch (a) {
        case Address::global:
            return Callback(&write_real<Address::global>);
        case Address::global_list:
            return Callback(&write_real<Address::global_list>);
        case Address::local:
            return Callback(&write_real<Address::local>);
        default:
            return Callback(&write_real<Address::local_list>);
    }
}

namespace {

template <uint8_t kValue>
Callback logic_constant_write_of(Address a) {
    switch (a) {
        case Address::global:
            return Callback(&write_logic_constant<Address::global, kValue>);
        case Address::global_list:
            return Callback(&write_logic_constant<Address::global_list, kValue>);
        case Address::local:
            return Callback(&write_logic_constant<Address::local, kValue>);
        default:
            return Callback(&write_logic_constant<Address::local_list, kValue>);
    }
}

}  // namespace

Callback logic_constant_write(Address address, int32_t write) {
    // The value must be a single item that ends the array: with the write at 10 and the constant
    // at 11, the count is 12.
    if (exec_count() != write + 2) return {};
    static const ElementRow* yes = find_element(id("true"));
    static const ElementRow* no = find_element(id("false"));
    const LogicFn value = exec_item(write + 1).fn.logic;
    auto is = [value](const ElementRow* row) {
        const ElementForm* form = row ? row->form(ResultType::kLogic) : nullptr;
        return form && form->callback.logic == value;
    };
    const Callback fn = is(yes)  ? logic_constant_write_of<1>(address)
                        : is(no) ? logic_constant_write_of<0>(address)
                                 : Callback();
    // These variants are not among the built-in elements that interrupt_free notes itself, so each
    // is marked when chosen; unmarked, it would make its sequence test the flags before every
    // member.
    if (fn.any) mark_interrupt_free(fn);
    return fn;
}

Callback frame_push_copies(ResultType type) {
    return with_value_type(type, [](auto t) { return Callback(&push_copies<decltype(t)>); });
}

Callback frame_push_argument(ResultType type) {
    return with_value_type(type, [](auto t) { return Callback(&push_argument<decltype(t)>); });
}

Callback frame_pop(ResultType type) {
    return with_value_type(type, [](auto t) { return Callback(&pop_values<decltype(t)>); });
}

void op_push_list() {
    ListTable& lists = list_table();
    const int32_t l = self().data1;
    if (lists.contains(l))
        lists.append(lists[l]);
    else
        lists.append();
}

void op_pop_lists() {
    list_table().remove_last(self().data1);
}

void op_frame() {
    // Runs one command more than data1 says: 2 gives three commands and 0 gives one. The count is
    // read once, before the commands move the execution pointer.
    for (int32_t n = self().data1; n >= 0; --n)
        run_command();
}

}  // namespace kv
