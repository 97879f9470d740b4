// The serial-port elements: thin callbacks over the program's port table
// (serial_port_table.h), which holds every rule.
#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "devices/serial_port_table.h"
#include "library/integer_operand.h"
#include "library/text.h"
#include "platform/host.h"

namespace kv {

namespace {

SerialPortTable& table() {
    return serial_port_table();
}

int32_t integer() {
    return integer_operand(static_cast<double>(run_number()));
}

long double op_com_open() {
    TextHandle name;
    run_value(name);
    return table().open(host().serial_ports, name.view());
}
void op_com_close() {
    table().close(integer());
}
void op_com_id_set() {
    table().select(integer());
}
long double op_com_id() {
    return table().current();
}
void op_com_byte_set() {
    table().write_byte(integer());
}
long double op_com_byte() {
    return table().read_byte();
}
void op_com_text_set() {
    TextHandle text;
    run_value(text);
    table().write_text(text.view());
}
void op_com_text(TextHandle& result) {
    const std::string byte = table().read_text();
    if (byte.empty())
        result.make_empty();
    else
        result.set_bytes(byte);
}
void op_com_baud_set() {
    table().set_baud(integer_operand64(static_cast<double>(run_number())));
}
long double op_com_baud() {
    return table().baud();
}
void op_com_stop_set() {
    table().set_stop_bits(run_logic() != 0);
}
uint8_t op_com_stop() {
    return table().stop_bits() ? 1 : 0;
}
void op_com_bits_set() {
    table().set_byte_size(integer());
}
long double op_com_bits() {
    return table().byte_size();
}
void op_com_parity_set() {
    table().set_parity(integer());
}
long double op_com_parity() {
    return table().parity();
}
uint8_t op_com_in() {
    return table().input_waiting() ? 1 : 0;
}
void op_com_rts_set() {
    table().set_rts(run_logic() != 0);
}
uint8_t op_com_rts() {
    return table().cts() ? 1 : 0;
}
void op_com_dtr_set() {
    table().set_dtr(run_logic() != 0);
}
uint8_t op_com_dtr() {
    return table().dsr() ? 1 : 0;
}

}  // namespace

void register_serial_elements() {
    using forms::leaf, forms::single;
    constexpr ResultType kNumber = ResultType::kNumber, kLogic = ResultType::kLogic,
                         kText = ResultType::kText, kCommand = ResultType::kCommand;
    static const ElementForm open = single(Callback(op_com_open), kText);
    static const ElementForm close = single(Callback(op_com_close), kNumber);
    static const ElementForm id_set = single(Callback(op_com_id_set), kNumber);
    static const ElementForm id_query = leaf(Callback(op_com_id));
    static const ElementForm byte_set = single(Callback(op_com_byte_set), kNumber);
    static const ElementForm byte_query = leaf(Callback(op_com_byte));
    static const ElementForm text_set = single(Callback(op_com_text_set), kText);
    static const ElementForm text_query = leaf(Callback::of(&op_com_text));
    static const ElementForm baud_set = single(Callback(op_com_baud_set), kNumber);
    static const ElementForm baud_query = leaf(Callback(op_com_baud));
    static const ElementForm stop_set = single(Callback(op_com_stop_set), kLogic);
    static const ElementForm stop_query = leaf(Callback(op_com_stop));
    static const ElementForm bits_set = single(Callback(op_com_bits_set), kNumber);
    static const ElementForm bits_query = leaf(Callback(op_com_bits));
    static const ElementForm parity_set = single(Callback(op_com_parity_set), kNumber);
    static const ElementForm parity_query = leaf(Callback(op_com_parity));
    static const ElementForm in_query = leaf(Callback(op_com_in));
    static const ElementForm rts_set = single(Callback(op_com_rts_set), kLogic);
    static const ElementForm rts_query = leaf(Callback(op_com_rts));
    static const ElementForm dtr_set = single(Callback(op_com_dtr_set), kLogic);
    static const ElementForm dtr_query = leaf(Callback(op_com_dtr));
    register_form(id("com_open"), kNumber, &open);
    register_form(id("com_close"), kCommand, &close);
    register_form(id("com_id"), kCommand, &id_set);
    register_form(id("com_id"), kNumber, &id_query);
    register_form(id("com_byte"), kCommand, &byte_set);
    register_form(id("com_byte"), kNumber, &byte_query);
    register_form(id("com_text"), kCommand, &text_set);
    register_form(id("com_text"), kText, &text_query);
    register_form(id("com_baud"), kCommand, &baud_set);
    register_form(id("com_baud"), kNumber, &baud_query);
    register_form(id("com_stop"), kCommand, &stop_set);
    register_form(id("com_stop"), kLogic, &stop_query);
    register_form(id("com_bits"), kCommand, &bits_set);
    register_form(id("com_bits"), kNumber, &bits_query);
    register_form(id("com_parity"), kCommand, &parity_set);
    register_form(id("com_parity"), kNumber, &parity_query);
    register_form(id("com_in"), kLogic, &in_query);
    register_form(id("com_rts"), kCommand, &rts_set);
    register_form(id("com_rts"), kLogic, &rts_query);
    register_form(id("com_dtr"), kCommand, &dtr_set);
    register_form(id("com_dtr"), kLogic, &dtr_query);
}

}  // namespace kv
