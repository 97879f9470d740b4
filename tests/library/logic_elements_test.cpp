// Comparisons and connectives: results, and which operands a chain runs.
#include <cmath>
#include <string>

#include "element_fixture.h"
#include "library/collation.h"
#include "library/library_elements.h"

namespace kv::test {
namespace {

// Each case names an element id, its operand emitters and the byte it must give. expect_cases
// passes them one at a time to the fixture's truth(), which lays the element out on the execution
// array, runs it and checks that the pointer ends behind it. Number probes and logic operands
// raise the shared counter probe_runs, so a case checks both the result and how far a chain got.
// Text operands are read from the shared text_operands slots while the element runs, so those must
// be filled beforehand.
const double kNaN = std::nan("");
constexpr int32_t kEq = 29, kNe = 30, kGe = 31, kLe = 32, kGt = 33, kLt = 34;
constexpr int32_t kAnd = 35, kOr = 36, kXor = 37, kNot = 38;
constexpr int32_t kEquText = 239, kTextGreater = 288;

class LogicElements : public ElementTest {
  protected:
    // Runs before each test: the base part empties the execution array and zeroes the probe
    // counter, and registration has to precede the first find_element lookup.
    void SetUp() override {
        ElementTest::SetUp();
        register_logic_elements();
        // text_greater depends on the collation locale, so it is set here and not left as an
        // earlier test had it.
        set_collation_locale("");
    }
};

struct Case {
    const char* what;
    int32_t id;
    std::vector<Emit> operands;
    uint8_t expected;
    // Operands from logic() count too, so a connective's case gives the number of all operands
    // that ran. Zero beside a listed probe means the chain must stop before it.
    int probes_run = 0;  // probes among the operands that must run
};

void expect_cases(ElementTest& t, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // truth() resets the execution array but not this counter; without the reset, counts would
        // add up from case to case.
        probe_runs = 0;
        EXPECT_EQ(t.truth(c.id, c.operands), c.expected) << c.what;
        EXPECT_EQ(probe_runs, c.probes_run) << c.what << ": operands that ran";
    }
}

// Neighbours are compared, not each operand with the first: 1 <> 2 <> 1 holds although the ends
// are equal, and 1 < 2 < 2 fails at its second pair. In "= probe 5 probe" the first probe runs, 4
// differs from 5, and the last is skipped, so the count is 1.
TEST_F(LogicElements, NumberComparisonsChainAndStopAtTheFirstFailure) {
    expect_cases(*this, {
                            {"= 1 1 2", kEq, {num(1), num(1), num(2)}, 0},
                            {"= 1 1 1", kEq, {num(1), num(1), num(1)}, 1},
                            {"= 1 2 probe", kEq, {num(1), num(2), probe(1)}, 0, 0},
                            {"= 2 2 probe", kEq, {num(2), num(2), probe(2)}, 1, 1},
                            {"= 1 2 probe probe", kEq, {num(1), num(2), probe(), probe()}, 0, 0},
                            {"= probe 5 probe", kEq, {probe(4), num(5), probe(4)}, 0, 1},
                            {"<> 1 2 1", kNe, {num(1), num(2), num(1)}, 1},
                            {"<> 1 1 probe", kNe, {num(1), num(1), probe()}, 0, 0},
                            {"< 1 2 2", kLt, {num(1), num(2), num(2)}, 0},
                            {"< 1 2 3", kLt, {num(1), num(2), num(3)}, 1},
                            {"<= 1 2 2", kLe, {num(1), num(2), num(2)}, 1},
                            {"<= 2 1 probe", kLe, {num(2), num(1), probe()}, 0, 0},
                            {"> 3 2 1", kGt, {num(3), num(2), num(1)}, 1},
                            {"> 3 3", kGt, {num(3), num(3)}, 0},
                            {">= 3 3 1", kGe, {num(3), num(3), num(1)}, 1},
                            {">= 3 4", kGe, {num(3), num(4)}, 0},
                        });
}

TEST_F(LogicElements, OneOperandComparesWithZeroWithoutTolerance) {
    expect_cases(*this, {
                            {"= 0.0000001", kEq, {num(0.0000001)}, 0},
                            {"= 0", kEq, {num(0)}, 1},
                            {"= -0", kEq, {num(-0.0)}, 1},
                            {"<> 0.0000001", kNe, {num(0.0000001)}, 1},
                            {">= 0", kGe, {num(0)}, 1},
                            {"<= -1", kLe, {num(-1)}, 1},
                            {"> 0", kGt, {num(0)}, 0},
                            {"< -1", kLt, {num(-1)}, 1},
                        });
}

// An ordering cannot be computed by negating its opposite: NaN < 1 is false, yet NaN >= NaN must
// be false as well.
TEST_F(LogicElements, ANaNEqualsNothingAndDiffersFromEverything) {
    expect_cases(*this, {
                            {"= NaN NaN", kEq, {num(kNaN), num(kNaN)}, 0},
                            {"= 1 NaN", kEq, {num(1), num(kNaN)}, 0},
                            {"<> NaN NaN", kNe, {num(kNaN), num(kNaN)}, 1},
                            {"<> NaN 1", kNe, {num(kNaN), num(1)}, 1},
                            {"< NaN 1", kLt, {num(kNaN), num(1)}, 0},
                            {"<= NaN 1", kLe, {num(kNaN), num(1)}, 0},
                            {"> 1 NaN", kGt, {num(1), num(kNaN)}, 0},
                            {">= NaN NaN", kGe, {num(kNaN), num(kNaN)}, 0},
                            {"= NaN", kEq, {num(kNaN)}, 0},
                            {"<> NaN", kNe, {num(kNaN)}, 1},
                            {"< NaN", kLt, {num(kNaN)}, 0},
                            {">= NaN", kGe, {num(kNaN)}, 0},
                        });
}

// Xor needs every operand, since each true one flips the result: three give 1, two give 0. The
// cases with 2 and 3 rule out bitwise work, where "and" would give 2 and "xor" 1.
TEST_F(LogicElements, ConnectivesStopOnceTheResultIsKnownExceptXor) {
    expect_cases(
        *this,
        {
            {"and false probe", kAnd, {logic(0), logic(1)}, 0, 1},
            {"and true true false probe", kAnd, {logic(1), logic(1), logic(0), logic(1)}, 0, 3},
            {"and true true", kAnd, {logic(1), logic(1)}, 1, 2},
            {"or true probe", kOr, {logic(1), logic(0)}, 1, 1},
            {"or false false", kOr, {logic(0), logic(0)}, 0, 2},
            {"or false true probe", kOr, {logic(0), logic(1), logic(0)}, 1, 2},
            {"xor true true true", kXor, {logic(1), logic(1), logic(1)}, 1, 3},
            {"xor true true", kXor, {logic(1), logic(1)}, 0, 2},
            {"xor false true false", kXor, {logic(0), logic(1), logic(0)}, 1, 3},
            {"not true", kNot, {logic(1)}, 0, 1},
            {"not false", kNot, {logic(0)}, 1, 1},
            // One operand passes its value through unchanged.
            {"and 7", kAnd, {logic(7)}, 7, 1},
            {"or 7", kOr, {logic(7)}, 7, 1},
            {"xor 7", kXor, {logic(7)}, 7, 1},
            // Any non-zero byte is true.
            {"and 2 3", kAnd, {logic(2), logic(3)}, 1, 2},
            {"xor 2 3", kXor, {logic(2), logic(3)}, 0, 2},
        });
}

TEST_F(LogicElements, TextsCompareByBytesOrInTheLocaleOrder) {
    text_operands[0].set_bytes("A");
    text_operands[1].set_bytes("a");
    text_operands[2].set_bytes("b");
    text_operands[3].make_empty();
    text_operands[4].set_bytes("abc");
    text_operands[5].set_bytes("abc");
    // The explicit length keeps the bytes behind the 0. Built from the bare literals, both views
    // would end at "ab" and compare equal.
    text_operands[6].set_bytes(std::string_view("ab\0c", 4));
    text_operands[7].set_bytes(std::string_view("ab\0d", 4));
    // One-byte texts are shared records: compare with the counts before.
    int32_t refs_before[8];
    for (int slot = 0; slot < 8; ++slot)
        refs_before[slot] = text_operands[slot].record()->refs;
    expect_cases(
        *this,
        {
            {"equ_text A a", kEquText, {text(0), text(1)}, 0},
            {"equ_text abc abc abc", kEquText, {text(4), text(5), text(4)}, 1},
            {"equ_text abc a probe", kEquText, {text(4), text(1), text_probe(4)}, 0, 0},
            {"equ_text with a 0 byte", kEquText, {text(6), text(7)}, 0},
            {"equ_text ''", kEquText, {text(3)}, 1},
            {"equ_text a", kEquText, {text(1)}, 0},
            {"text_greater b a", kTextGreater, {text(2), text(1)}, 1},
            {"text_greater a a", kTextGreater, {text(1), text(1)}, 0},
            {"text_greater a b", kTextGreater, {text(1), text(2)}, 0},
            {"text_greater b abc a", kTextGreater, {text(2), text(4), text(1)}, 1},
            {"text_greater a b probe", kTextGreater, {text(1), text(2), text_probe(0)}, 0, 0},
            {"text_greater b a probe", kTextGreater, {text(2), text(1), text_probe(3)}, 1, 1},
            {"text_greater ''", kTextGreater, {text(3)}, 0},
            {"text_greater a", kTextGreater, {text(1)}, 1},
        });
    // A handle left unreleased by a comparison, including one that stopped early, would show here
    // as a higher count.
    for (int slot : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_EQ(text_operands[slot].record()->refs, refs_before[slot])
            << "the operand copies of text " << slot << " are released";
}

}  // namespace
}  // namespace kv::test
