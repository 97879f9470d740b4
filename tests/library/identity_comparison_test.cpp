// Identity comparisons on a stand-in media record: the same record is equal
// whatever the contents, a copy is not, and the chain stops at the first
// operand that refers elsewhere.
#include <gtest/gtest.h>

#include <vector>

#include "core/exec.h"
#include "core/media_handle.h"
#include "library/identity_comparison.h"

namespace kv {
namespace {

struct TestRecord {
    int32_t count;
    int32_t pixels;

    static TestRecord* empty() {
        static TestRecord shared{1, 0};
        return &shared;
    }
    static void destroy(TestRecord* r) { delete r; }
    static TestRecord* clone(const TestRecord* r) { return new TestRecord{1, r->pixels}; }
};
using TestMedia = MediaHandle<TestRecord>;

TestMedia slots[3];
int operand_runs = 0;

void op_slot(TestMedia& out) {
    ++operand_runs;
    out = slots[self().data1];
}

// The comparison of these slots, laid out as the compiler lays out a list.
uint8_t compare(const std::vector<int32_t>& operands) {
    reset_exec();
    const bool one = operands.size() == 1;
    append(one ? Callback(op_is_empty_value<TestMedia>) : Callback(op_same_records<TestMedia>),
           static_cast<int32_t>(operands.size()) - 1);
    std::vector<int32_t> heads;
    for (int32_t slot : operands)
        heads.push_back(append(Callback::of(op_slot), slot));
    for (int32_t head : heads)
        set_skip(head, exec_count() - head);
    operand_runs = 0;
    run().pc = &exec_item(0);
    const uint8_t result = run_logic();
    EXPECT_EQ(run().pc, &exec_item(0) + exec_count());
    return result;
}

TEST(IdentityComparison, SameRecordNotSameContents) {
    slots[0] = TestMedia::adopt(new TestRecord{1, 42});
    slots[1] = slots[0];                                 // the same record
    slots[2] = TestMedia::adopt(new TestRecord{1, 42});  // equal pixels, another record

    EXPECT_EQ(compare({0, 1}), 1);
    EXPECT_EQ(compare({0, 1, 0}), 1);
    EXPECT_EQ(operand_runs, 3);
    EXPECT_EQ(compare({0, 2}), 0);
    // The reference stays the first operand: 0 = 1 holds, 2 differs from 0.
    EXPECT_EQ(compare({0, 1, 2}), 0);
    // Stops at the first operand that refers elsewhere.
    EXPECT_EQ(compare({0, 2, 1, 0}), 0);
    EXPECT_EQ(operand_runs, 2);

    // One operand: the shared empty value, not an empty-looking record.
    EXPECT_EQ(compare({0}), 0);
    slots[1].set_empty();
    EXPECT_EQ(compare({1}), 1);
    EXPECT_EQ(slots[0]->count, 1) << "the operands' handles are released";
    for (TestMedia& m : slots)
        m.set_empty();
    reset_exec();
}

}  // namespace
}  // namespace kv
