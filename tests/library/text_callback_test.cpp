// Texts in the convention of text callbacks, void(TextHandle&): a callback
// receives a handle holding a valid text and replaces its value; operands are
// evaluated into temporary handles that release their records afterwards.
#include <gtest/gtest.h>

#include "core/exec.h"
#include "library/code_page_text.h"
#include "library/number_text.h"
#include "library/text.h"

namespace kv {
namespace {

TextHandle g_table[2];  // stands in for the global text table

void op_read(TextHandle& result) {
    result = g_table[self().data1];
}

// data1 = operands - 1, all texts, appended in order.
void op_join(TextHandle& result) {
    int32_t more = self().data1;
    run_value(result);
    for (; more > 0; --more) {
        TextHandle operand;
        run_value(operand);
        result.append(operand);
    }
}

void op_upper(TextHandle& result) {
    run_value(result);
    text_upper(result);
}

// A number operand shown as text.
void op_format(TextHandle& result) {
    text_from_number(result, static_cast<double>(run_number()));
}

TEST(TextCallbacks, ResultsReplaceTheHandleAndTemporariesAreReleased) {
    g_table[0].set_constant("Hello ", 0);
    g_table[1].set_constant("world ", 1);
    reset_exec();
    append(Callback::of(op_join), 2);
    append(Callback::of(op_read), 0);
    append(Callback::of(op_upper));
    append(Callback::of(op_read), 1);
    append(Callback::of(op_format));
    append_number(0.1 + 0.2);

    TextHandle result;
    run().pc = &exec_item(0);
    run_value(result);
    EXPECT_EQ(result.view(), "Hello WORLD 0.3");
    EXPECT_EQ(run().pc, &exec_item(0) + exec_count());
    EXPECT_EQ(g_table[0].view(), "Hello ");
    EXPECT_EQ(g_table[1].view(), "world ");
    EXPECT_EQ(g_table[0].record()->refs, 1) << "the temporaries released their records";
    EXPECT_EQ(g_table[1].record()->refs, 1);
    EXPECT_EQ(g_table[1].constant_number(), 1);
    reset_exec();
    g_table[0].make_empty();
    g_table[1].make_empty();
}

}  // namespace
}  // namespace kv
