// The text elements' callbacks on hand-made execution arrays, for what a
// program cannot see: which records a result shares, that operands stay
// untouched, and that temporaries are released.
#include <gtest/gtest.h>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "library/library_elements.h"
#include "library/text.h"
#include "library/text_constants.h"

namespace kv {
namespace {

TextHandle g_texts[2];  // stands in for the global text table

void op_read(TextHandle& result) {
    // The assignment shares the table's record and raises its count, which is what lets the tests
    // see sharing and leaked temporaries.
    result = g_texts[self().data1];
}

// An unknown id or a result type without a form gives an empty Callback instead of following a
// null pointer.
Callback form_callback(int32_t id, ResultType type) {
    const ElementRow* row = find_element(id);
    const ElementForm* form = row ? row->form(type) : nullptr;
    return form ? form->callback : Callback();
}

class TextElements : public ::testing::Test {
  protected:
    void SetUp() override {
        register_text_elements();
        // The array has to start empty because the helpers below run it from item 0 and check that
        // the pointer ends exactly behind the last item.
        reset_exec();
        // Each constant number equals the index in g_texts, so op_read's data1 names both.
        g_texts[0].set_constant("Hello", 0);
        g_texts[1].set_constant("abc", 1);
    }
    void TearDown() override {
        reset_exec();
        // The table outlives the test, so its references are dropped here.
        g_texts[0].make_empty();
        g_texts[1].make_empty();
    }
    // Runs the array from item 0 as a text operand into `result`.
    static void run_text(TextHandle& result) {
        run().pc = &exec_item(0);
        run_value(result);
        // A callback that evaluates one operand too few or too many leaves the pointer short of
        // this end or beyond it.
        EXPECT_EQ(run().pc, &exec_item(0) + exec_count()) << "the pointer ends behind the operands";
    }
    static long double run_number_array() {
        run().pc = &exec_item(0);
        const long double v = run_number();
        EXPECT_EQ(run().pc, &exec_item(0) + exec_count());
        return v;
    }
};

TEST_F(TextElements, AJoinOfOneOperandPassesTheConstantThrough) {
    // The form has a separate callback for a single operand. It hands on the operand's record
    // instead of building a new one, so constant number 0 survives; the old contents show that the
    // result is replaced, not extended.
    const ElementForm* add = find_element(285)->form(ResultType::kText);
    ASSERT_NE(add, nullptr);
    append(add->single_callback, 0);
    append(Callback::of(op_read), 0);
    TextHandle result("old contents");
    run_text(result);
    EXPECT_TRUE(result.shares_with(g_texts[0]));
    EXPECT_EQ(result.constant_number(), 0);
}

TEST_F(TextElements, AJoinCopiesAndLeavesItsOperandsAsTheyWere) {
    // data1 is the number of operands less one: 2 announces the three reads below, and 5 + 3 + 5
    // bytes give "HelloabcHello". Text 0 is read twice, so two temporaries have to let go of its
    // record before its count is 1 again.
    append(form_callback(285, ResultType::kText), 2);
    append(Callback::of(op_read), 0);
    append(Callback::of(op_read), 1);
    append(Callback::of(op_read), 0);
    TextHandle result;
    run_text(result);
    EXPECT_EQ(result.view(), "HelloabcHello");
    EXPECT_EQ(result.constant_number(), kNoConstant);
    EXPECT_EQ(g_texts[0].view(), "Hello");
    EXPECT_EQ(g_texts[0].constant_number(), 0);
    EXPECT_EQ(g_texts[0].record()->refs, 1) << "the temporaries released their records";
    EXPECT_EQ(g_texts[1].record()->refs, 1);
}

// Elements that work on their text in the result handle must copy a shared
// record before writing, not change the constant it came from.
TEST_F(TextElements, WritersOnAnOperandCopyTheSharedRecord) {
    // Elements 277, 279 and 281 show what the 2s mean on "Hello": 277 keeps the first two bytes,
    // 279 starts at position 2 counted from 0, and 281 takes two bytes from position 2, "ll".
    const struct {
        int32_t id;
        int numbers;  // number operands first (counts, positions): each is 2
        const char* expected;
    } cases[] = {{290, 0, "HELLO"}, {289, 0, "hello"}, {277, 1, "He"},
                 {279, 1, "llo"},   {281, 2, "ll"},    {381, 1, ""}};
    for (const auto& c : cases) {
        // Without this the items of the previous case would stay in front and run again.
        reset_exec();
        append(form_callback(c.id, ResultType::kText));
        // Operands are evaluated in array order, so the numbers must be appended before the text.
        for (int i = 0; i < c.numbers; ++i)
            append_number(2);
        append(Callback::of(op_read), 0);
        TextHandle result;
        run_text(result);
        EXPECT_EQ(result.view(), c.expected) << "element " << c.id;
        EXPECT_EQ(result.constant_number(), kNoConstant) << "element " << c.id;
        EXPECT_EQ(g_texts[0].view(), "Hello") << "element " << c.id;
        EXPECT_EQ(g_texts[0].constant_number(), 0) << "element " << c.id;
    }
}

TEST_F(TextElements, TheCrLfTextIsOneSharedRecord) {
    append(form_callback(523, ResultType::kText));
    // The second handle starts with other contents, so sharing can only come from the callback
    // replacing them. Both runs use the same array, since run_text sets the pointer back to item
    // 0.
    TextHandle first, second("x");
    run_text(first);
    run_text(second);
    EXPECT_EQ(first.view(), "\r\n");
    EXPECT_TRUE(first.shares_with(second));
    EXPECT_TRUE(first.shares_with(crlf_text()));
}

TEST_F(TextElements, NumberResultsReleaseTheirTextOperands) {
    // text_find: the searched-for text first, then the text.
    append(form_callback(291, ResultType::kNumber));
    // "abc" is not in "Hello", hence -1; the second array looks for "Hello" in itself and gets
    // position 0. The counts at the end cover both the failing and the successful search.
    append(Callback::of(op_read), 1);
    append(Callback::of(op_read), 0);
    EXPECT_EQ(run_number_array(), -1);
    reset_exec();
    append(form_callback(291, ResultType::kNumber));
    append(Callback::of(op_read), 0);
    append(Callback::of(op_read), 0);
    EXPECT_EQ(run_number_array(), 0);
    EXPECT_EQ(g_texts[0].record()->refs, 1);
    EXPECT_EQ(g_texts[1].record()->refs, 1);
}

TEST_F(TextElements, FixedDigitFormsReplaceWhatTheResultHeld) {
    append(form_callback(512, ResultType::kText));
    append_number(7);
    // The result begins as a sharer of text 0. The form must neither append, which would give
    // "Hello07", nor write into the shared record.
    TextHandle result = g_texts[0];
    run_text(result);
    EXPECT_EQ(result.view(), "07");
    EXPECT_EQ(g_texts[0].view(), "Hello");
}

TEST(TextConstants, ExchangeReplacesHandlesHoldingAConstantOfTheNewSet) {
    // Handles are matched by constant number, not by contents. Numbers 0 and 1 exist in the new
    // set of two and are exchanged; the typed text has no number, and number 5 lies outside the
    // set, so both stay. The return value counts the exchanged handles.
    TextHandle handles[4];
    handles[0].set_constant("Hello", 0);
    handles[1].set_constant("World", 1);
    handles[2] = TextHandle("typed by the user");
    handles[3].set_constant("only in the old set", 5);
    TextHandle czech[2];
    czech[0].set_constant("Ahoj", 0);
    czech[1].set_constant("Světe", 1);

    EXPECT_EQ(exchange_text_constants(handles, czech), 2);
    EXPECT_EQ(handles[0].view(), "Ahoj");
    // The handle takes over the new set's record itself rather than a copy of its bytes.
    EXPECT_TRUE(handles[0].shares_with(czech[0]));
    EXPECT_EQ(handles[1].view(), "Světe");
    EXPECT_EQ(handles[2].view(), "typed by the user");
    EXPECT_EQ(handles[3].view(), "only in the old set");
    EXPECT_EQ(handles[3].constant_number(), 5);
}

}  // namespace
}  // namespace kv
