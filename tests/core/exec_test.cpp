/*
 * Builds small programs by hand in the exec array, runs them and checks what ran and where the
 * pointer stopped. The test commands write to a shared trace string, which shows the order of
 * execution, while run() exposes the pointer and the interrupt bits. Since that state is global,
 * the fixture resets it around each test. Other tests cover number constants, array growth and
 * truncation.
 */
#include "core/exec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace kv;

namespace {

std::string trace;

// Test commands: each appends its data1 to the trace; some raise interrupts.
void op_mark() {
    trace += std::to_string(self().data1) + " ";
}
void op_raise() {
    trace += "raise ";
    run().interrupts |= static_cast<uint32_t>(self().data1);
}

class ExecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_exec();
        trace.clear();
    }
    void TearDown() override { reset_exec(); }

    // A sequence of the given member builders; sets the member heads' skips
    // to the end of the sequence, as the compiler does.
    template <class... Members>
    int32_t sequence(Members... members) {
        // data1 holds the member count less one: three members store 2, and an empty sequence
        // stores -1.
        int32_t header = append(op_sequence, static_cast<int32_t>(sizeof...(members)) - 1);
        std::vector<int32_t> heads;
        ((heads.push_back(exec_count()), members()), ...);
        // Skips can be set only once the end is known. For three marks behind a header at 0 the
        // count is 4, so the heads at 1, 2 and 3 get skips 3, 2 and 1.
        for (int32_t head : heads)
            set_skip(head, exec_count() - head);
        return header;
    }
    static auto mark(int32_t n) {
        // Returns a builder instead of appending at once, so that sequence() can place its header
        // first and note where each member starts.
        return [n] { append(op_mark, n); };
    }
    static auto raise(uint32_t bits) {
        return [bits] { append(op_raise, static_cast<int32_t>(bits)); };
    }
    void run_from(int32_t start) {
        run().start_index = start;
        run_program();
    }
};

TEST_F(ExecTest, SequenceRunsMembersInOrderAndLeavesPointerBehindIt) {
    int32_t start = sequence(mark(1), mark(2), mark(3));
    append(op_mark, 99);  // after the sequence: must not run
    run_from(start);
    EXPECT_EQ(trace, "1 2 3 ");
    EXPECT_EQ(run().pc, run().items + 4);
}

TEST_F(ExecTest, NestedSequencesRunDepthFirst) {
    int32_t start = sequence(
        mark(1), [&] { sequence(mark(2), [&] { sequence(mark(3), mark(4)); }); }, mark(5));
    run_from(start);
    EXPECT_EQ(trace, "1 2 3 4 5 ");
}

TEST_F(ExecTest, EmptyFrameSequenceAndNothingReturnAtOnce) {
    int32_t start = sequence([] { append(op_sequence, -1); }, [] { append(op_nothing); }, mark(7));
    run_from(start);
    EXPECT_EQ(trace, "7 ");
}

TEST_F(ExecTest, SingleSkipsItsMemberWhenAnInterruptIsSet) {
    int32_t start = append(op_single);
    append(op_mark, 1);
    set_skip(start + 1, 1);
    // Set before the run, so the member's skip of 1 carries the pointer from item 1 to item 2.
    run().interrupts = kInterruptBreak;
    run_from(start);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(run().pc, run().items + 2);

    run().interrupts = 0;
    run_from(start);
    EXPECT_EQ(trace, "1 ");
}

// An interrupt raised three sequences deep leaves all of them at once; the
// pointer ends behind the outermost sequence, where its caller continues.
TEST_F(ExecTest, InterruptLeavesEveryEnclosingSequence) {
    for (uint32_t bit : {kInterruptEnd, kInterruptExit, kInterruptBreak}) {
        // All rounds share one fixture, so each clears the array and trace itself.
        SetUp();
        int32_t start = sequence(
            mark(1), [&] { sequence([&] { sequence(mark(2), raise(bit), mark(3)); }, mark(4)); },
            mark(5));
        int32_t end = exec_count();
        run_from(start);
        EXPECT_EQ(trace, "1 2 raise ") << "interrupt " << bit;
        // The program has nine items and the raise sits at index 5, yet the pointer must end at 9,
        // past marks 3, 4 and 5.
        EXPECT_EQ(run().pc, run().items + end) << "interrupt " << bit;
        run().interrupts = 0;
    }
}

TEST_F(ExecTest, NumberConstantReturnsTheExactStoredDouble) {
    const double values[] = {
        0.1, -0.0, 1e308, 4.9e-324, 123456789012345678.0, std::numeric_limits<double>::infinity(),
        -2.5};
    for (double v : values) {
        reset_exec();
        append_number(v);
        run().pc = run().items;
        long double got = run_number();
        double stored = static_cast<double>(got);
        // Comparing bytes catches a lost sign on -0.0, which == would accept.
        EXPECT_EQ(std::memcmp(&stored, &v, sizeof v), 0) << v;
        EXPECT_EQ(got, static_cast<long double>(v));
    }
    reset_exec();
    double nan = std::nan("0x5");
    append_number(nan);
    run().pc = run().items;
    double back = static_cast<double>(run_number());
    EXPECT_TRUE(std::isnan(back));
}

TEST_F(ExecTest, ArrayGrowsBy256AndTruncateDropsItems) {
    for (int i = 0; i < 257; ++i)
        append(op_nothing);
    EXPECT_EQ(run().capacity, 512);
    // Item 256 is the first one past the initial 256 and must have the same defaults.
    EXPECT_EQ(exec_item(256).data2, -1);
    EXPECT_EQ(exec_item(256).skip, 0);
    truncate_exec(10);
    EXPECT_EQ(exec_count(), 10);
    truncate_exec(20);  // never grows
    EXPECT_EQ(exec_count(), 10);
}

TEST_F(ExecTest, EmptyArrayRunsNothing) {
    run_from(0);
    EXPECT_EQ(run().pc, nullptr);
}

}  // namespace
