#include "interp/flow.h"

#include <cmath>
#include <vector>

#include "core/notices.h"
#include "devices/console.h"
#include "graphics/graphic_area.h"
#include "image/program_tree.h"
#include "interp/compiler.h"
#include "interp/fusion.h"
#include "interp/value_types.h"
#include "library/integer_operand.h"
#include "platform/host.h"
#include "process/tick_length.h"
#include "window/message_loop.h"

namespace kv {

namespace {

constexpr uint32_t kLoopInterrupts = kInterruptBreak;

// Leaves a loop after an interrupt: a break ends here, any other goes on.
inline bool leave_loop() {
    RunState& r = run();
    if (!r.interrupts) return false;
    r.interrupts &= ~kLoopInterrupts;
    return true;
}

// A branch or loop body of one command stands without a single item in
// front of it: the structure tests the interrupt flags before it runs it, as
// the single item would (a sequence tests them itself; testing twice is
// harmless).
inline void run_branch() {
    if (run().interrupts)
        skip_operand();
    else
        run_command();
}

}  // namespace

void op_if() {
    if (run_logic()) {
        run_branch();
        skip_operand();
    } else {
        skip_operand();
        run_branch();
    }
}

void op_while() {
    RunState& r = run();
    const ExecItem* condition = r.pc;
    LoopWatch watch = start_loop_watch();
    for (;;) {
        r.pc = condition;
        if (!run_logic()) {
            skip_operand();
            return;
        }
        run_branch();
        if (leave_loop()) return;
        loop_service(watch);
    }
}

void op_repeat() {
    RunState& r = run();
    // A count beyond the integer range (or a NaN) runs no round.
    const int32_t count = integer_operand(static_cast<double>(run_number()));
    const int64_t n = count == INT32_MIN ? 0 : std::llabs(int64_t{count});
    const ExecItem* body = r.pc;
    LoopWatch watch = start_loop_watch();
    for (int64_t i = 0; i < n; ++i) {
        r.pc = body;
        run_branch();
        if (leave_loop()) return;
        loop_service(watch);
    }
    r.pc = body;
    skip_operand();
}

bool compile_if(int32_t index, const ElementForm& form) {
    const int32_t header = append(op_if);
    const int32_t condition = exec_count();
    compile_value_parameter(index, form.params[0]);
    if (Callback fused = fused_if(condition); fused.any) exec_item(header).fn = fused;
    compile_branch(index, form.params[1].id, true);
    compile_branch(index, form.params[2].id, true);
    return true;
}

bool compile_while(int32_t index, const ElementForm& form) {
    const int32_t header = append(op_while);
    const int32_t condition = exec_count();
    compile_value_parameter(index, form.params[0]);
    if (Callback fused = fused_while(condition); fused.any) exec_item(header).fn = fused;
    compile_branch(index, form.params[1].id, true);
    return true;
}

bool compile_repeat(int32_t index, const ElementForm& form) {
    append(op_repeat);
    compile_value_parameter(index, form.params[0]);
    compile_branch(index, form.params[1].id, true);
    return true;
}

void op_break() {
    run().interrupts |= kInterruptBreak;
}
void op_exit() {
    run().interrupts |= kInterruptExit;
}

void op_wait() {
    if (notices_enabled() && console_mode())
        notice_at_code(
            Notice::wait_in_console, static_cast<int32_t>(&self() - run().items),
            "'wait' in console mode: in a headless run time is virtual, so a wait passes "
            "at once unless the run has --realtime");
    const double ticks = static_cast<double>(run_number() * kTicksPerSecond);
    const int64_t n = integer_operand64(ticks);
    if (n > 0) {
        wait_ticks(n);
        return;
    }
    run_message_loop(false);
    redraw();
    hold_while_paused();
}

void op_wait_tick() {
    wait_ticks(1);
}

LoopWatch start_loop_watch() {
    return {graphic_area().redraw_countdown};
}

void loop_service_round(LoopWatch& watch) {
    loop_message_countdown() = kLoopMessageRounds;
    // The rounds since the last look are charged as work done together: the
    // clock is only looked at here, so time moves the same as round by round.
    host().clock.account_work(kLoopMessageRounds);
    if (host().messages.timer_pending()) {
        run_message_loop(false);
        hold_while_paused();
    }
    // The redraw countdown moves only with the ticks handled here (or in a
    // wait of the body, which redraws itself).
    GraphicArea& area = graphic_area();
    if (area.redraw_countdown == watch.countdown) return;
    // The first change is the loop's own start; from the second on, every
    // tick that passes in the loop shows what it drew.
    if (watch.changes++ > 0) {
        area.redraw_countdown = 0;
        redraw();
    }
    watch.countdown = area.redraw_countdown;
}

// --- case ---------------------------------------------------------------------------

namespace {

template <class T>
bool same_value(const typename T::Entry& a, const typename T::Entry& b) {
    if constexpr (T::type == ResultType::kNumber)
        return a == b || std::isnan(a) || std::isnan(b);
    else if constexpr (T::type == ResultType::kLogic)
        return a == b;
    else if constexpr (T::type == ResultType::kText)
        return a.view() == b.view();
    else if constexpr (T::type == ResultType::kSprite)
        return a.looks.same_record(b.looks);
    else
        return a.same_record(b);
}

template <class T>
void op_case() {
    RunState& r = run();
    const int32_t values = self().data1;
    const typename T::Entry tested = evaluate<T>();
    for (int32_t i = 0; i < values; ++i) {
        const ExecItem* value = r.pc;
        if (same_value<T>(tested, evaluate<T>())) {
            r.pc = value + value->skip;
            break;
        }
    }
    // The pointer stands at the chosen body (or the default body).
    const ExecItem* body = r.pc;
    run_command();
    r.pc = body + body->skip;
}

constexpr ResultType kCaseTypes[] = {
    ResultType::kNumber,     ResultType::kLogic,  ResultType::kPicture,
    ResultType::kMap,        ResultType::kSprite, ResultType::kMusic,
    ResultType::kBackground, ResultType::kSound,  ResultType::kText,
};

}  // namespace

bool compile_case(int32_t index, const ElementForm&) {
    const TreeChunk& p = program_tree().program;
    const int32_t header = append(op_nothing, 0);
    bool found = false;
    ResultType type = ResultType::kNumber;
    for (int32_t c = p.first_child(index); c != -1 && !found; c = p.next_sibling(c, index)) {
        if (p.items[c].function_id != element::kCaseExpr || p.first_child(c) == -1) continue;
        for (ResultType t : kCaseTypes) {
            if (compile_item(t, p.first_child(c))) {
                type = t;
                found = true;
                break;
            }
        }
    }
    if (!found) return false;
    exec_item(header).fn =
        with_value_type(type, [](auto t) { return Callback(&op_case<decltype(t)>); });

    struct Value {
        int32_t at;
        int32_t case_on;
    };
    std::vector<Value> values;
    for (int32_t on = p.first_child(index); on != -1; on = p.next_sibling(on, index)) {
        if (p.items[on].function_id != element::kCaseOn || p.first_child(on) == -1) continue;
        for (int32_t e = p.first_child(on); e != -1; e = p.next_sibling(e, on)) {
            if (p.items[e].function_id != element::kCaseEqu || p.first_child(e) == -1) continue;
            const int32_t at = exec_count();
            if (compile_item(type, p.first_child(e))) values.push_back({at, on});
        }
    }
    exec_item(header).data1 = static_cast<int32_t>(values.size());

    std::vector<int32_t> bodies;
    bodies.push_back(exec_count());  // the default body
    int32_t branch = -1;
    for (int32_t c = p.first_child(index); c != -1; c = p.next_sibling(c, index))
        if (p.items[c].function_id == element::kDefault && p.first_child(c) != -1) {
            branch = c;
            break;
        }
    if (branch == -1)
        append(op_nothing, -1);
    else
        compile_command_list(branch);

    for (int32_t on = p.first_child(index); on != -1; on = p.next_sibling(on, index)) {
        if (p.items[on].function_id != element::kCaseOn || p.first_child(on) == -1) continue;
        const int32_t body = exec_count();
        bodies.push_back(body);
        compile_command_list(on);
        for (const Value& v : values)
            if (v.case_on == on) set_skip(v.at, body - v.at);
    }
    for (int32_t body : bodies)
        set_skip(body, exec_count() - body);
    return true;
}

}  // namespace kv
