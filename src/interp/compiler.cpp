#include "interp/compiler.h"

#include <string>
#include <vector>

#include "core/form_rules.h"
#include "core/notices.h"
#include "image/program_tree.h"
#include "interp/calls.h"
#include "interp/elements.h"
#include "interp/fusion.h"
#include "interp/interrupt_free.h"
#include "interp/text_fusion.h"
#include "interp/value_types.h"
#include "interp/variables.h"

namespace kv {

namespace {

// Values and lists that unfinished call frames have already pushed. compile_frame_call raises and
// lowers the counts; reads of locals add them to their distance from the table's end.
PendingCounts pending;
// Positions of call items whose data1 is still a PROGRAM index; compile_program replaces it at the
// end.
std::vector<int32_t> call_items;
int32_t depth = 0;

const TreeChunk& program() {
    return program_tree().program;
}

int32_t pending_of(ResultType type) {
    return pending.values[static_cast<int>(type)];
}

// Calls f(child) for every operand child of `parent`: a group with children
// is walked in its place, at any depth (with a stack of our own, so that no
// depth of groups can exhaust the machine's stack).
template <class F>
void for_each_operand(int32_t parent, F&& f) {
    const TreeChunk& p = program();
    struct Walk {
        int32_t parent, child;
    };
    std::vector<Walk> walks{{parent, p.first_child(parent)}};
    while (!walks.empty()) {
        Walk& w = walks.back();
        if (w.child == -1) {
            walks.pop_back();
            continue;
        }
        const int32_t c = w.child;
        // Stored before the push below: push_back may move the vector and leave w dangling, and
        // the walk must resume behind the group.
        w.child = p.next_sibling(c, w.parent);
        if (p.items[c].function_id == element::kGroup && p.first_child(c) != -1)
            walks.push_back({c, p.first_child(c)});
        else
            f(c);
    }
}

// The innermost item whose compilation failed last, and as what: a failed
// operand makes its parent fail too, and the operand is what to report.
struct Failure {
    int32_t index = -1;
    ResultType type = ResultType::kCommand;
};
Failure last_failure;

[[gnu::cold]] void tell_left_out(int32_t child, ResultType child_type) {
    const TreeChunk& p = program();
    Failure f = last_failure;
    if (f.index < child || f.index >= child + p.info[child].subtree_size) f = {child, child_type};
    const TreeItem& item = p.items[f.index];
    const ElementRow* row = find_element(item.function_id);
    std::string name(row ? row->name : std::string_view{});
    if (name.empty()) name = "element " + std::to_string(item.function_id);
    bool runs_at_all = false;
    for (int t = 0; row && t < kResultTypeCount; ++t)
        runs_at_all = runs_at_all || row->form(static_cast<ResultType>(t));
    std::string where = "'" + name + "' (program item " + std::to_string(f.index) + ")";
    if (item.function_id == element::kNum)
        where = "the number " + literal_text(p, f.index) + " (program item " +
                std::to_string(f.index) + ")";
    const int32_t parent = p.info[f.index].parent;
    const std::string_view in =
        parent >= 0 ? element_name(p.items[parent].function_id) : std::string_view{};
    if (row && row->role == ElementRole::kOperation && !runs_at_all)
        notice_at_item(Notice::item_left_out, f.index,
                       where +
                           " is an element this runtime does not run yet; it was left out of the "
                           "program");
    else
        notice_at_item(Notice::item_left_out, f.index,
                       where + " cannot stand as " + std::string(type_phrase(f.type)) +
                           (in.empty() ? std::string(" there") : " in '" + std::string(in) + "'") +
                           " and was left out of the program" +
                           (f.index == child ? "" : ", and with it what holds it"));
}

// The operand list of pattern B behind an already appended header item.
// Returns the number of operands that compiled.
// The head of the second operand of the last operand list compiled.
int32_t second_head = -1;

int32_t compile_operands(int32_t header, int32_t parent, ResultType type) {
    std::vector<int32_t> heads;
    for_each_operand(parent, [&](int32_t child) {
        const int32_t at = exec_count();
        if (compile_item(type, child))
            heads.push_back(at);
        else if (notices_enabled())
            tell_left_out(child, type);
    });
    for (int32_t head : heads)
        set_skip(head, exec_count() - head);
    second_head = heads.size() > 1 ? heads[1] : -1;
    exec_item(header).data1 = static_cast<int32_t>(heads.size()) - 1;
    return static_cast<int32_t>(heads.size());
}

// Returns the number of operands that compiled; with none the element fails.
int32_t compile_list_form(int32_t index, const ElementForm& form) {
    const int32_t header = append(form.callback, 0);
    const int32_t n = compile_operands(header, index, form.operand);
    if (n == 0) return 0;
    if (n == 1 && form.single_callback.any) exec_item(header).fn = form.single_callback;
    if (n == 2)
        if (Callback fused = fused_text_operation(program().items[index].function_id, header,
                                                  second_head);
            fused.any)
            exec_item(header).fn = fused;
    if (n == 2 && form.pair_callback.any) {
        exec_item(header).fn = form.pair_callback;
        if (form.operand == ResultType::kNumber)
            if (Callback fused =
                    fused_pair(program().items[index].function_id, header, second_head);
                fused.any)
                exec_item(header).fn = fused;
    }
    return n;
}

// The first direct child with this ID that has children, from `from` on.
int32_t find_parameter(int32_t index, int32_t id, int32_t from = -2) {
    const TreeChunk& p = program();
    // -2 asks for the first child; -1 cannot stand for that, as next_sibling returns it when the
    // siblings are used up.
    for (int32_t c = from == -2 ? p.first_child(index) : from; c != -1;
         c = p.next_sibling(c, index))
        if (p.items[c].function_id == id && p.first_child(c) != -1) return c;
    return -1;
}

}  // namespace

// Appends an item even when the parameter is absent, so each command parameter leaves a branch in
// the order of the form's list. The skip on the first item is the distance past the branch.
void compile_branch(int32_t index, int32_t param_id, bool bare_single) {
    const int32_t start = exec_count();
    const int32_t branch = find_parameter(index, param_id);
    if (branch == -1)
        append(op_nothing, -1);
    else
        compile_command_list(branch, bare_single);
    set_skip(start, exec_count() - start);
}

// Uses the first matching parameter whose first child compiles. A failed attempt leaves no items
// behind, so the next starts at the same position, and the default fills the parameter's place if
// none works.
void compile_value_parameter(int32_t index, const ParamSpec& param) {
    const TreeChunk& p = program();
    for (int32_t c = find_parameter(index, param.id); c != -1;
         c = find_parameter(index, param.id, p.next_sibling(c, index)))
        if (compile_item(param.type, p.first_child(c))) return;
    append_default(param);
}

namespace {

void compile_parameter(int32_t index, const ParamSpec& param) {
    if (param.type == ResultType::kCommand)
        compile_branch(index, param.id, false);
    else
        compile_value_parameter(index, param);
}

// The compiler's side of the shape rules (core/form_rules.h): each step
// appends code.
struct CodeOfForm {
    int32_t head_at = -1;

    static constexpr int32_t none() { return -1; }
    int32_t first(int32_t index) const { return program().first_child(index); }
    void head(const ElementForm& form) { head_at = append(form.callback, form.data1, form.data2); }
    Fit operand(int32_t child, ResultType type) {
        return compile_item(type, child) ? Fit::ok : Fit::dropped;
    }
    OperandCount operand_list(int32_t index, const ElementForm& form) {
        return {compile_list_form(index, form), false};
    }
    // Each parameter's head skips over its operand, so that a fused item
    // (text_fusion.h) can find them.
    void parameter(int32_t index, const ParamSpec& param) {
        const int32_t at = exec_count();
        compile_parameter(index, param);
        set_skip(at, exec_count() - at);
    }
    void end_parameters(int32_t, const ElementForm&) {}
    void without_operand(const ElementForm& form, int32_t, Fit) {
        truncate_exec(head_at);
        append(form.single_callback, form.data1, form.data2);
    }
    Fit required_failed(const ElementForm&, int32_t, Fit) { return Fit::dropped; }
    void ignored(int32_t, const ElementForm&) {}
    Fit custom(int32_t index, const ElementForm& form) {
        return form.compile && form.compile(index, form) ? Fit::ok : Fit::dropped;
    }
};

bool compile_form(int32_t index, const ElementForm& form) {
    CodeOfForm code;
    if (follow_form(form, index, code) != Fit::ok) return false;
    if (form.shape == FormShape::single)
        if (Callback fused =
                fused_text_operation(program().items[index].function_id, code.head_at, -1);
            fused.any)
            exec_item(code.head_at).fn = fused;
    return true;
}

// --- references to declarations -------------------------------------------------

struct Declaration {
    bool global;
    const TreeItem* item;
    const ItemInfo* info;
};

// `v = text_add v x ...` for a text variable v outside lists appends x ...
// to v in place, and `v = text_add x ... v` puts x ... in front of v in
// place: the same result, without copying v's bytes every time, so building
// a text piece by piece either way takes time in proportion to its length.
bool compile_text_append(Address address, int32_t data1, const TreeItem& target, int32_t index) {
    const TreeChunk& p = program();
    const int32_t value = p.first_child(index);
    if (value == -1 || p.items[value].excluded() || p.items[value].table != kTableImport ||
        p.items[value].function_id != element::kTextAdd)
        return false;
    std::vector<int32_t> operands;
    for_each_operand(value, [&](int32_t child) { operands.push_back(child); });
    auto reads_target = [&](int32_t child) {
        const TreeItem& read = p.items[child];
        return !read.excluded() && read.table == target.table && read.index == target.index;
    };
    if (operands.empty()) return false;
    // With v at both ends the append form is chosen, and the last v is compiled as an ordinary
    // operand.
    const bool append_form = reads_target(operands.front());
    if (!append_form && (operands.size() < 2 || !reads_target(operands.back()))) return false;
    const int32_t header =
        append(append_form ? text_append(address) : text_prepend(address), data1, 0);
    // The operand that is v itself is left out: for `v = text_add v a b` the loop compiles a and
    // b, and data2 becomes 2 if both succeed.
    const std::size_t from = append_form ? 1 : 0;
    const std::size_t to = append_form ? operands.size() : operands.size() - 1;
    int32_t compiled = 0;
    for (std::size_t i = from; i < to; ++i)
        if (compile_item(ResultType::kText, operands[i])) ++compiled;
    exec_item(header).data2 = compiled;
    return true;
}

bool compile_variable(ResultType type, ResultType var_type, const Declaration& d, int32_t index) {
    const bool write = type == ResultType::kCommand;
    if (!write && type != var_type) return false;
    if (!d.info || d.info->data_index < 0 || d.info->data_index >= table_count(var_type))
        return false;
    Address address;
    int32_t data1, data2 = -1;
    if (d.global) {
        address = d.info->list == -1 ? Address::global : Address::global_list;
        data1 = d.info->data_index;
        data2 = d.info->list;
        if (address == Address::global_list && !list_table().contains(data2)) return false;
    } else {
        if (d.info->local_offset < 1) return false;
        // Assignments never occur inside a call's frame: only reads add the pending counts.
        address = d.info->list == -1 ? Address::local : Address::local_list;
        data1 = d.info->local_offset + (write ? 0 : pending_of(var_type));
        if (address == Address::local_list) {
            if (d.info->list_number < 1) return false;
            data2 = d.info->list_number + (write ? 0 : pending.lists);
        }
    }
    if (!write) {
        append(variable_read(var_type, address), data1, data2);
        return true;
    }
    if (var_type == ResultType::kText &&
        (address == Address::global || address == Address::local) &&
        compile_text_append(address, data1, program().items[index], index))
        return true;
    const int32_t at = append(variable_write(var_type, address), data1, data2);
    const int32_t child = program().first_child(index);
    if (child == -1 || !compile_item(var_type, child)) return false;
    if (var_type == ResultType::kNumber) {
        if (Callback fused = fused_number_write(address, at, program().items[child].function_id);
            fused.any)
            exec_item(at).fn = fused;
        else if (plant_real_form(at + 1))
            exec_item(at).fn = number_write_real_form(address);
    } else if (var_type == ResultType::kLogic) {
        if (Callback fused = logic_constant_write(address, at); fused.any) exec_item(at).fn = fused;
    }
    return true;
}

// The descriptor a list element refers to: the global list's own, or, for a
// local list, the distance from the list table's end.
bool compile_list_element(ResultType type, const Declaration& d, int32_t index) {
    if (!d.info || d.info->list < 0 || !list_table().contains(d.info->list)) return false;
    const int32_t id = d.item->function_id;
    if (id == element::kListSize) {
        if (type != ResultType::kNumber) return false;
        append_number(list_table()[d.info->list].size);
        return true;
    }
    const bool local = !d.global;
    if (local && d.info->list_number < 1) return false;
    const int32_t where =
        local ? d.info->list_number + (type == ResultType::kCommand ? 0 : pending.lists)
              : d.info->list;
    const bool is_index = id == element::kListIndex;
    if (type == ResultType::kNumber) {
        append(list_element_read(is_index, local), where);
        return true;
    }
    if (type != ResultType::kCommand) return false;
    const int32_t at = append(list_element_write(is_index, local), where);
    const int32_t child = program().first_child(index);
    if (child == -1 || !compile_item(ResultType::kNumber, child)) return false;
    if (Callback fused = is_index ? fused_index_write(local, at) : Callback(); fused.any)
        exec_item(at).fn = fused;
    else if (plant_real_form(at + 1))
        exec_item(at).fn = list_element_write(is_index, local, true);
    return true;
}

// Chooses by what the declaration is: function, variable or list element. The item's table must be
// global or local, since anything but global is taken as LOCAL.
bool compile_reference(ResultType type, int32_t index, const TreeItem& item) {
    const ProgramTree& tree = program_tree();
    const bool global = item.table == kTableGlobal;
    const TreeChunk& chunk = global ? tree.global : tree.local;
    if (!chunk.contains(item.index)) return false;
    const Declaration d{global, &chunk.items[item.index], &chunk.info[item.index]};
    const int32_t id = d.item->function_id;
    if (id == element::kFunction) return compile_call(type, index, global, item.index);
    if (auto var_type = value_type_of_id(id)) return compile_variable(type, *var_type, d, index);
    if (id == element::kListSize || id == element::kListIndex || id == element::kListAuto)
        return compile_list_element(type, d, index);
    return false;
}

}  // namespace

PendingCounts& pending_counts() {
    return pending;
}

// The item must already be appended, with the PROGRAM index of a top-level item in data1.
void note_call_item(int32_t exec_index) {
    call_items.push_back(exec_index);
}

namespace {

// Call items noted at or after `from` moved by `by` items.
void shift_call_items(int32_t from, int32_t by) {
    for (int32_t& c : call_items)
        if (c >= from) c += by;
}

}  // namespace

bool compile_item(ResultType type, int32_t index) {
    const TreeChunk& p = program();
    if (!p.contains(index)) return false;
    const TreeItem& item = p.items[index];
    if (item.excluded()) return false;
    if (depth >= kMaxCompileDepth) return false;
    const int32_t start = exec_count();
    ++depth;
    bool ok = false;
    if (item.table == kTableGlobal || item.table == kTableLocal) {
        ok = compile_reference(type, index, item);
        // A reference to a declaration that is itself an element (for example
        // the main function's `command_line`) compiles as that element.
        if (!ok) {
            truncate_exec(start);
            const ElementRow* row = find_element(item.function_id);
            const ElementForm* form = row ? row->form(type) : nullptr;
            const ProgramTree& tree = program_tree();
            const TreeChunk& chunk = item.table == kTableGlobal ? tree.global : tree.local;
            if (form && chunk.contains(item.index) && !value_type_of_id(item.function_id) &&
                item.function_id != element::kFunction)
                ok = compile_form(index, *form);
        }
    } else if (item.table == kTableImport) {
        const ElementRow* row = find_element(item.function_id);
        const ElementForm* form = row ? row->form(type) : nullptr;
        ok = form && compile_form(index, *form);
    }
    --depth;
    if (ok && notices_enabled()) note_code_origin(start, index);
    if (!ok) {
        truncate_exec(start);
        if (last_failure.index < index || last_failure.index >= index + p.info[index].subtree_size)
            last_failure = {index, type};
    } else if (last_failure.index >= index &&
               last_failure.index < index + p.info[index].subtree_size) {
        last_failure = {};  // a trial inside that was given up for another form
    }
    return ok;
}

void compile_command_list(int32_t index, bool bare_single) {
    const int32_t header = append(op_sequence, 0);
    const int32_t n = compile_operands(header, index, ResultType::kCommand);
    if (n == 0) {
        exec_item(header) = ExecItem{Callback(op_nothing), -1, -1, 0};
    } else if (n == 1 && bare_single) {
        // The command alone: drop the header. The command's items move down
        // by one; nothing refers to them by position yet except call items.
        const int32_t end = exec_count();
        for (int32_t i = header; i + 1 < end; ++i)
            exec_item(i) = exec_item(i + 1);
        truncate_exec(end - 1);
        shift_call_items(header, -1);
        if (notices_enabled()) remove_code_origin(header);
    } else if (n == 1) {
        exec_item(header).fn = Callback(op_single);
        exec_item(header).data1 = 0;
    } else if (interrupt_free(header + 1, exec_count())) {
        exec_item(header).fn = Callback(op_sequence_pure);
    }
}

void append_default(const ParamSpec& param) {
    append_empty_value(param);
}

void compile_program() {
    register_elements();
    reset_exec();
    call_items.clear();
    pending = PendingCounts{};
    ProgramTree& tree = program_tree();
    TreeChunk& p = tree.program;
    for (int32_t top = 0; top < p.count(); top += p.info[top].subtree_size) {
        p.info[top].code_start = exec_count();
        // A call tests the interrupt flags before the body, so a body of one
        // command needs no single item.
        compile_command_list(top, true);
    }
    run().start_index = exec_count();
    if (!compile_main_call()) run().start_index = 0;
    for (int32_t c : call_items) {
        ExecItem& call = exec_item(c);
        call.data1 = p.info[call.data1].code_start;
    }
    reserve_number_frames(call_items);
}

}  // namespace kv
