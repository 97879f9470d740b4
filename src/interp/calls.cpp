#include "interp/calls.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/notices.h"
#include "image/program_tree.h"
#include "library/text_table.h"
#include "interp/compiler.h"
#include "interp/fusion.h"
#include "interp/interpreter_stack.h"
#include "interp/value_types.h"
#include "interp/variables.h"

namespace kv {

namespace {

// The name text of the function whose body starts at execution item `body`.
std::string function_name(int32_t body) {
    const ProgramTree& tree = program_tree();
    for (const TreeItem& g : tree.global.items) {
        if (g.function_id != element::kFunction || g.data_chunk != kChunkLocal ||
            !tree.local.contains(g.data_index))
            continue;
        const TreeItem& def = tree.local.items[g.data_index];
        if (def.data_chunk != kChunkProgram || !tree.program.contains(def.data_index) ||
            tree.program.info[def.data_index].code_start != body)
            continue;
        if (text_table().contains(g.name)) return std::string(text_table()[g.name].view());
    }
    return {};
}

[[gnu::cold]] void tell_skipped(int32_t body) {
    const std::string name = function_name(body);
    notice(Notice::call_depth, "a call" + (name.empty() ? std::string() : " of '" + name + "'") +
                                   " went beyond the call depth of " +
                                   std::to_string(kCallDepthBudget) +
                                   " (or the interpreter's stack) and was skipped, as the "
                                   "language does: its function did not run");
}

// A body that does not run: beyond the depth budget or the stack, or an
// interrupt set before it (which tells nothing).
[[gnu::noinline, gnu::cold]] void skip_body(int32_t body) {
    RunState& r = run();
    if (!r.interrupts && notices_enabled()) tell_skipped(body);
    r.interrupts &= ~static_cast<uint32_t>(kInterruptExit | kInterruptBreak);
}

// Runs the body (within the depth budget, and while the native stack holds
// another body) from the pointer behind the call's frame, and leaves the
// pointer there with the function's exit and break interrupts cleared.
inline void run_body(int32_t body) {
    RunState& r = run();
    const ExecItem* after_frame = r.pc;
    // A body of one command has no single item in front: test the flags here.
    if (r.depth_budget > 0 && !r.interrupts && stack_has_room()) [[likely]] {
        --r.depth_budget;
        r.pc = r.items + body;
        run_command();
        ++r.depth_budget;
        r.pc = after_frame;
        if (r.interrupts) r.interrupts &= ~static_cast<uint32_t>(kInterruptExit | kInterruptBreak);
        return;
    }
    skip_body(body);
}

// Runs the frame behind the call item, then the body.
inline void enter_and_run(int32_t body) {
    run_command();  // the parameter frame
    run_body(body);
}

void op_call() {
    enter_and_run(self().data1);
    run_command();  // the frame release
}

double op_call_number_real() {
    const ExecItem& call = self();
    const int32_t out = call.data2;
    enter_and_run(call.data1);
    const double value = number_table().from_end(out);
    run_command();
    return value;
}

long double op_call_number() {
    return op_call_number_real();
}

uint8_t op_call_logic() {
    const ExecItem& call = self();
    const int32_t out = call.data2;
    enter_and_run(call.data1);
    const uint8_t value = logic_table().from_end(out);
    run_command();
    return value;
}

template <class T>
void op_call_value(typename T::Entry& result) {
    const ExecItem& call = self();
    const int32_t out = call.data2;
    enter_and_run(call.data1);
    result = T::table().from_end(out);
    run_command();
}

// A call of a LOCAL definition: the body runs on the running function's frame.
void op_call_without_frame() {
    run_body(self().data1);
}

// --- calls whose frame holds numbers only -------------------------------------------
// The layout is the usual one (call, frame, its pushes with their operands,
// one pop), so skips and the compiler's reasoning stay as they are; the call
// item walks the frame itself instead of running its items: an argument
// push is marked by data2 < 0, a push of copies carries its count there (at
// least 1, of an entry that lies in the table: the compiler checks both).
//
// Room for the frame: when the whole program's deepest chain of frames fits
// the number table's reservation (reserve_number_frames), pushes need no
// check. Otherwise (frames too large to reserve for the whole depth budget)
// the frame item's data2 holds the number of values the frame pushes, and
// room for all of them is made once per call; arguments that call functions
// push and pop above it, which can only grow the table.

// The frame has at least one member.
template <bool kReserved>
inline void push_number_frame() {
    const ExecItem* frame = g_run.pc;
    if constexpr (!kReserved) number_table().reserve_more(frame->data2);
    const ExecItem* push = frame + 1;
    int32_t n = frame->data1;
    do {
        const int32_t kind = push->data2;
        if (kind < 0) {
            g_run.pc = push + 1;
            // An argument in its real form is marked by data2 == -2; another
            // is rounded straight into its entry.
            if (kind == -2) {
                const double value = run_real();
                number_table().push_reserved(value);
            } else {
                const long double value = run_number();
                number_table().push_reserved(static_cast<double>(value));
            }
            push = g_run.pc;
        } else {
            const double value = number_table()[push->data1];
            ++push;
            number_table().push_reserved(value);
            for (int32_t i = kind; i > 1; --i)  // the elements of a list
                number_table().push_reserved(value);
        }
    } while (--n >= 0);
    g_run.pc = push;
}

// The pop item after the body: the frame it removes is all there.
inline void pop_number_frame() {
    const ExecItem* pop = g_run.pc;
    number_table().drop_pushed(pop->data1);
    g_run.pc = pop + 1;
}

template <bool kReserved>
void op_call_numbers() {
    const int32_t body = self().data1;
    push_number_frame<kReserved>();
    run_body(body);
    pop_number_frame();
}

template <bool kReserved>
double op_call_number_numbers_real() {
    const ExecItem& call = self();
    const int32_t body = call.data1, out = call.data2;
    push_number_frame<kReserved>();
    run_body(body);
    const double value = number_table().from_end(out);
    pop_number_frame();
    return value;
}

template <bool kReserved>
long double op_call_number_numbers() {
    return op_call_number_numbers_real<kReserved>();
}

// --- frames of a fixed shape ------------------------------------------------------------
// The commonest frames of numbers only: kArgs arguments, each in its real
// form, then kCopies single values (the outputs and the locals), on a
// reserved table. The arguments are pushed one by one, since each later
// argument addresses the locals of the caller past the ones pushed before
// it; the copies go in at once. The pop item behind the body drops exactly
// kArgs + kCopies values.

template <int kArgs, int kCopies>
inline void push_fixed_frame() {
    NumberTable& t = number_table();
    const ExecItem* push = g_run.pc + 1;  // behind the frame item
    for (int a = 0; a < kArgs; ++a) {
        g_run.pc = push + 1;
        const double value = run_real();
        t.push_reserved(value);
        push = g_run.pc;
    }
    if constexpr (kCopies > 0) {
        double* to = t.push_reserved_uninitialised(kCopies);
        for (int c = 0; c < kCopies; ++c)
            to[c] = t[push[c].data1];
    }
    g_run.pc = push + kCopies;
}

inline void pop_fixed_frame(int32_t n) {
    number_table().drop_pushed(n);
    ++g_run.pc;
}

template <int kArgs, int kCopies>
void op_call_fixed() {
    const int32_t body = self().data1;
    push_fixed_frame<kArgs, kCopies>();
    run_body(body);
    pop_fixed_frame(kArgs + kCopies);
}

template <int kArgs, int kCopies>
double op_call_number_fixed_real() {
    const ExecItem& call = self();
    const int32_t body = call.data1, out = call.data2;
    push_fixed_frame<kArgs, kCopies>();
    run_body(body);
    const double value = number_table().from_end(out);
    pop_fixed_frame(kArgs + kCopies);
    return value;
}

template <int kArgs, int kCopies>
long double op_call_number_fixed() {
    return op_call_number_fixed_real<kArgs, kCopies>();
}

constexpr int kMostFixedArgs = 3, kMostFixedCopies = 4;

struct FixedCall {
    CommandFn command;
    NumberFn number;
    RealFn real;
};

template <int kArgs, int kCopies>
constexpr FixedCall fixed_call() {
    return {&op_call_fixed<kArgs, kCopies>, &op_call_number_fixed<kArgs, kCopies>,
            &op_call_number_fixed_real<kArgs, kCopies>};
}

template <int kArgs, int... kCopies>
constexpr std::array<FixedCall, sizeof...(kCopies)> fixed_row(
    std::integer_sequence<int, kCopies...>) {
    return {fixed_call<kArgs, kCopies>()...};
}

template <int... kArgs>
constexpr auto fixed_table(std::integer_sequence<int, kArgs...>) {
    return std::array{fixed_row<kArgs>(std::make_integer_sequence<int, kMostFixedCopies + 1>{})...};
}

constexpr auto kFixedCalls = fixed_table(std::make_integer_sequence<int, kMostFixedArgs + 1>{});

// The fixed shape of the frame whose frame item is at `frame` (behind the
// call item), or none: the arguments (in their real form; each push item
// skips over its operand) first, then single copies.
const FixedCall* fixed_shape(int32_t frame) {
    const int32_t members = exec_item(frame).data1 + 1;
    int32_t args = 0, copies = 0;
    int32_t at = frame + 1;
    for (int32_t m = 0; m < members; ++m) {
        const ExecItem& push = exec_item(at);
        if (push.data2 == -2 && copies == 0 && push.skip >= 2) {
            ++args;
            at += push.skip;
        } else if (push.data2 == 1) {
            ++copies;
            ++at;
        } else {
            return nullptr;
        }
    }
    if (args > kMostFixedArgs || copies > kMostFixedCopies) return nullptr;
    // The pop item follows the frame and drops the whole frame.
    if (exec_item(at).data1 != args + copies) return nullptr;
    return &kFixedCalls[static_cast<std::size_t>(args)][static_cast<std::size_t>(copies)];
}

Callback number_frame_callback(ResultType type) {
    switch (type) {
        case ResultType::kCommand:
            return Callback(op_call_numbers<false>);
        case ResultType::kNumber:
            return Callback(op_call_number_numbers<false>);
        default:  // an output of another type lies in the frame too
            return {};
    }
}

// The most numbers that one level of the call depth can hold at once: a
// call's frame, above the partly pushed frames of the calls in whose
// arguments it stands (within one body).
int32_t widest_number_level = 0;

Callback call_callback(ResultType type) {
    switch (type) {
        case ResultType::kCommand:
            return Callback(op_call);
        case ResultType::kNumber:
            return Callback(op_call_number);
        case ResultType::kLogic:
            return Callback(op_call_logic);
        default:
            return with_value_type(
                type, [](auto t) { return Callback::of(&op_call_value<decltype(t)>); });
    }
}

bool is_body(int32_t index) {
    const TreeChunk& p = program_tree().program;
    return p.contains(index) && p.info[index].parent == -1;
}

// The local offset of the output variable of type `type`, or -1.
int32_t output_offset(int32_t def, ResultType type) {
    const TreeChunk& l = program_tree().local;
    const int32_t id = id_of_value_type(type);
    for (int32_t c = l.first_child(def); c != -1; c = l.next_sibling(c, def)) {
        if (l.items[c].function_id != element::kOparam) continue;
        for (int32_t i = c; i < c + l.info[c].subtree_size; ++i)
            if (l.items[i].function_id == id) return l.info[i].local_offset;
        return -1;  // only the first oparam counts
    }
    return -1;
}

// The call item's first child that binds LOCAL item `local` and has children.
int32_t argument_for(int32_t call_index, int32_t local) {
    if (call_index < 0) return -1;
    const TreeChunk& p = program_tree().program;
    for (int32_t c = p.first_child(call_index); c != -1; c = p.next_sibling(c, call_index)) {
        const TreeItem& item = p.items[c];
        if (item.table == kTableLocal && item.index == local && p.first_child(c) != -1) return c;
    }
    return -1;
}

constexpr std::array<ResultType, 9> kReleaseOrder = {
    ResultType::kNumber,  ResultType::kText,  ResultType::kLogic,
    ResultType::kPicture, ResultType::kMap,   ResultType::kBackground,
    ResultType::kSprite,  ResultType::kSound, ResultType::kMusic,
};

bool compile_frame_call(ResultType type, int32_t call_index, int32_t def) {
    const TreeChunk& l = program_tree().local;
    const TreeChunk& p = program_tree().program;
    if (!l.contains(def) || l.items[def].data_chunk != kChunkProgram ||
        !is_body(l.items[def].data_index))
        return false;
    int32_t out = -1;
    if (type != ResultType::kCommand) {
        out = output_offset(def, type);
        if (out < 1) return false;
    }
    const int32_t call = append(call_callback(type), l.items[def].data_index, out);
    note_call_item(call);

    PendingCounts& pending = pending_counts();
    const int32_t numbers_below = pending.values[static_cast<int>(ResultType::kNumber)];
    std::array<int32_t, kResultTypeCount> pushed{};
    int32_t lists = 0;
    const int32_t frame = append(op_frame, 0);
    int32_t members = 0;
    // A push of no copies, or of an entry beyond the table (the empty value).
    bool odd_copies = false;
    std::vector<int32_t> number_arguments;  // their push items
    for (int32_t i = def; i < def + l.info[def].subtree_size; ++i) {
        const TreeItem& item = l.items[i];
        const ItemInfo& info = l.info[i];
        if (item.function_id == element::kList && !item.excluded()) {
            append(op_push_list, info.list);
            ++pending.lists;
            ++lists;
            ++members;
            continue;
        }
        auto var_type = value_type_of_id(item.function_id);
        if (!var_type || info.data_index < 0) continue;
        const ResultType vt = *var_type;
        const int32_t n = list_table().contains(info.list) ? list_table()[info.list].size : 1;
        bool bound = false;
        if (n == 1) {
            const int32_t arg = argument_for(call_index, i);
            if (arg != -1) {
                const int32_t at = append(frame_push_argument(vt));
                bound = compile_item(vt, p.first_child(arg));
                if (!bound) truncate_exec(at);
                else set_skip(at, exec_count() - at);
                if (bound && vt == ResultType::kNumber) number_arguments.push_back(at);
            }
        }
        if (!bound) {
            append(frame_push_copies(vt), info.data_index, n);
            odd_copies = odd_copies || n < 1 || info.data_index >= table_count(vt);
        }
        pending.values[static_cast<int>(vt)] += n;
        pushed[static_cast<int>(vt)] += n;
        ++members;
    }
    exec_item(frame).data1 = members - 1;

    // The release: one pop per type pushed, and one for the lists; a single
    // pop stands alone, without a frame around it.
    struct Pop {
        Callback fn;
        int32_t count;
    };
    std::vector<Pop> pops;
    for (ResultType vt : kReleaseOrder) {
        const int32_t n = pushed[static_cast<int>(vt)];
        if (n == 0) continue;
        pops.push_back({frame_pop(vt), n});
        pending.values[static_cast<int>(vt)] -= n;
    }
    if (lists) {
        pops.push_back({Callback(op_pop_lists), lists});
        pending.lists -= lists;
    }
    if (pops.size() != 1) append(op_frame, static_cast<int32_t>(pops.size()) - 1);
    for (const Pop& pop : pops)
        append(pop.fn, pop.count);
    const int32_t numbers = pushed[static_cast<int>(ResultType::kNumber)];
    widest_number_level = std::max(widest_number_level, numbers_below + numbers);
    // A frame of numbers only: the call item pushes, fills and pops it itself.
    if (numbers > 0 && numbers == members && lists == 0 && pops.size() == 1 && !odd_copies)
        if (Callback fast = number_frame_callback(type); fast.any) {
            exec_item(call).fn = fast;
            exec_item(frame).data2 = numbers;
            // The call item runs the arguments itself: in their real form
            // where they have one.
            for (int32_t push : number_arguments)
                if (plant_real_form(push + 1)) exec_item(push).data2 = -2;
        }
    return true;
}

}  // namespace

bool compile_call(ResultType type, int32_t index, bool global, int32_t decl) {
    const ProgramTree& tree = program_tree();
    if (global) {
        const TreeItem& g = tree.global.items[decl];
        if (g.data_chunk != kChunkLocal) return false;
        return compile_frame_call(type, index, g.data_index);
    }
    // A LOCAL definition called by reference: a command without a frame.
    const TreeItem& d = tree.local.items[decl];
    if (type != ResultType::kCommand || d.data_chunk != kChunkProgram || !is_body(d.data_index))
        return false;
    note_call_item(append(op_call_without_frame, d.data_index));
    return true;
}

bool number_frames_reserved(int32_t widest_level) {
    // Every running body's frame ends a level, and the deepest body may start
    // one more whose bodies do not run (or whose arguments are still pushing).
    const int64_t levels = int64_t{kCallDepthBudget} + 1;
    NumberTable& numbers = number_table();
    const int64_t most = numbers.count() + levels * widest_level;
    if (most > kMostReservedNumbers) return false;
    numbers.reserve_total(static_cast<int32_t>(most));
    return true;
}

void reserve_number_frames(const std::vector<int32_t>& call_items) {
    const int32_t widest = widest_number_level;
    widest_number_level = 0;
    if (!number_frames_reserved(widest)) return;
    for (int32_t c : call_items) {
        ExecItem& call = exec_item(c);
        const FixedCall* fixed = nullptr;
        if (call.fn.command == op_call_numbers<false> ||
            call.fn.number == op_call_number_numbers<false> ||
            call.fn.real == op_call_number_numbers_real<false>)
            fixed = fixed_shape(c + 1);
        if (call.fn.command == op_call_numbers<false>)
            call.fn = fixed ? Callback(fixed->command) : Callback(op_call_numbers<true>);
        else if (call.fn.number == op_call_number_numbers<false>)
            call.fn = fixed ? Callback(fixed->number) : Callback(op_call_number_numbers<true>);
        else if (call.fn.real == op_call_number_numbers_real<false>)
            call.fn = fixed ? Callback(fixed->real) : Callback(op_call_number_numbers_real<true>);
    }
}

RealFn call_real_form(NumberFn call) {
    if (call == op_call_number) return op_call_number_real;
    for (const auto& row : kFixedCalls)
        for (const FixedCall& f : row)
            if (call == f.number) return f.real;
    if (call == op_call_number_numbers<false>) return op_call_number_numbers_real<false>;
    if (call == op_call_number_numbers<true>) return op_call_number_numbers_real<true>;
    return nullptr;
}

bool compile_main_call() {
    return program_tree().local.count() > 0 && compile_frame_call(ResultType::kCommand, -1, 0);
}

}  // namespace kv
