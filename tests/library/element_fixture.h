#pragma once
// Runs library elements on hand-made execution arrays, laid out as the
// compiler lays them out: an element's form from the catalogue, then its
// operands, each operand head of a list skipping to the end of the list.
// Probe operands count how often they run, so tests see which operands a
// short circuit left out.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "library/text.h"

namespace kv::test {

using Emit = std::function<void()>;

inline int probe_runs = 0;
inline TextHandle text_operands[8];

inline long double op_probe_number() {
    ++probe_runs;
    return self().data1;
}
inline uint8_t op_probe_logic() {
    ++probe_runs;
    return static_cast<uint8_t>(self().data1);
}
inline void op_text_operand(TextHandle& out) {
    out = text_operands[self().data1];
}
inline void op_probe_text(TextHandle& out) {
    ++probe_runs;
    out = text_operands[self().data1];
}

inline Emit num(double value) {
    return [value] { append_number(value); };
}
// A number operand that counts its runs and gives `value`.
inline Emit probe(int32_t value = 0) {
    return [value] { append(Callback(op_probe_number), value); };
}
// A logic operand (counted like a probe) with this byte as its value.
inline Emit logic(uint8_t value) {
    return [value] { append(Callback(op_probe_logic), value); };
}
inline Emit text(int32_t slot) {
    return [slot] { append(Callback::of(op_text_operand), slot); };
}
inline Emit text_probe(int32_t slot) {
    return [slot] { append(Callback::of(op_probe_text), slot); };
}

// Appends element `id` compiled as `type` with these operands.
inline void element(int32_t id, ResultType type, const std::vector<Emit>& operands) {
    const ElementRow* row = find_element(id);
    ASSERT_NE(row, nullptr) << id;
    const ElementForm* form = row->form(type);
    ASSERT_NE(form, nullptr) << "no form for element " << id;
    switch (form->shape) {
        case FormShape::leaf:
            ASSERT_TRUE(operands.empty()) << id;
            append(form->callback, form->data1, form->data2);
            break;
        case FormShape::single:
            ASSERT_EQ(operands.size(), 1u) << id;
            append(form->callback, form->data1, form->data2);
            operands[0]();
            break;
        case FormShape::list: {
            ASSERT_FALSE(operands.empty()) << id;
            const bool one = operands.size() == 1 && form->single_callback.any;
            append(one ? form->single_callback : form->callback,
                   static_cast<int32_t>(operands.size()) - 1);
            std::vector<int32_t> heads;
            for (const Emit& operand : operands) {
                heads.push_back(exec_count());
                operand();
            }
            for (int32_t head : heads)
                set_skip(head, exec_count() - head);
            break;
        }
        case FormShape::optional:
            ASSERT_LE(operands.size(), 1u) << id;
            append(operands.empty() ? form->single_callback : form->callback, form->data1,
                   form->data2);
            if (!operands.empty()) operands[0]();
            break;
        default:
            FAIL() << "element " << id << " has a shape these tests do not lay out";
    }
}

inline Emit nested(int32_t id, std::vector<Emit> operands) {
    return [id, operands] { element(id, ResultType::kNumber, operands); };
}

class ElementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_exec();
        probe_runs = 0;
    }
    void TearDown() override { reset_exec(); }

  public:
    // Runs the array from its first item as one number; checks that the
    // pointer ends behind the whole element.
    long double number(int32_t id, const std::vector<Emit>& operands) {
        reset_exec();
        element(id, ResultType::kNumber, operands);
        run().pc = &exec_item(0);
        const long double v = run_number();
        EXPECT_EQ(run().pc, &exec_item(0) + exec_count()) << "element " << id;
        return v;
    }
    uint8_t truth(int32_t id, const std::vector<Emit>& operands) {
        reset_exec();
        element(id, ResultType::kLogic, operands);
        run().pc = &exec_item(0);
        const uint8_t v = run_logic();
        EXPECT_EQ(run().pc, &exec_item(0) + exec_count()) << "element " << id;
        return v;
    }
};

}  // namespace kv::test
