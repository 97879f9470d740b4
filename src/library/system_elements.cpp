// The system elements of the language: the program's command line, its words,
// and the return code with which the process ends.
#include "core/element_form.h"
#include "core/exec.h"
#include "library/command_words.h"
#include "library/integer_operand.h"
#include "library/library_elements.h"
#include "library/text.h"
#include "process/process_state.h"

namespace kv {

namespace {

void op_command_line(TextHandle& result) {
    result.set_bytes(process().command_line);
}

void op_command_par(TextHandle& result) {
    const int32_t n = integer_operand(static_cast<double>(run_number()));
    result.set_bytes(command_word(process().command_line, n));
}

// The process keeps the code in a signed word; the program sees it unsigned.
void op_set_return_code() {
    process().return_code = static_cast<int32_t>(return_code_of(static_cast<double>(run_number())));
}

long double op_return_code() {
    return static_cast<uint32_t>(process().return_code);
}

}  // namespace

void register_system_elements() {
    using forms::leaf, forms::single;
    static const ElementForm command_line = leaf(Callback::of(&op_command_line));
    static const ElementForm command_par =
        single(Callback::of(&op_command_par), ResultType::kNumber);
    static const ElementForm set_return_code =
        single(Callback(op_set_return_code), ResultType::kNumber);
    static const ElementForm return_code = leaf(Callback(op_return_code));

    register_form(id("command_line"), ResultType::kText, &command_line);
    register_form(id("command_par"), ResultType::kText, &command_par);
    register_form(id("return_code"), ResultType::kCommand, &set_return_code);
    register_form(id("return_code"), ResultType::kNumber, &return_code);
}

}  // namespace kv
