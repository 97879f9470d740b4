// The elements of files and directories: the read file and the write file
// with their offsets and typed access, whole-file and directory operations,
// attributes, times, listings, display names, the current directory and disk.
// Each element is a thin callback over the file state and the file
// operations; the rules themselves live there.
#include <cstdint>
#include <string>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "library/file_alias.h"
#include "library/file_operations.h"
#include "library/file_state.h"
#include "library/integer_operand.h"
#include "library/language_state.h"
#include "library/library_elements.h"
#include "library/text.h"

namespace kv {

namespace {

// The callbacks below keep no data of their own. Names, offsets and flags stay in the state
// reached here, so what one element sets is what a later one works with.
FileState& files() {
    return file_state();
}

// Runs the next operand and narrows its value to double before any rounding or clamping. Each call
// consumes an operand, so a callback may call it only as often as its form declares operands: once
// under `single`, not at all under `leaf`.
double number_operand() {
    return static_cast<double>(run_number());
}

// Runs the next operand into a local handle and returns a copy of its bytes. The copy is needed
// because the handle ends with this function, and a view into it would dangle. The view carries
// its length, so 0 bytes inside the text are copied too.
std::string text_operand() {
    TextHandle text;
    run_value(text);
    return std::string(text.view());
}

// --- names, offsets and modes -------------------------------------------------------

void op_set_read_name() {
    // The operand has run to its end before set_read_name is entered, so an expression that itself
    // uses `file_read` still sees the old name.
    files().set_read_name(text_operand());
}
void op_read_name(TextHandle& result) {
    result.set_bytes(files().read_name());
}
void op_set_write_name() {
    files().set_write_name(text_operand());
}
void op_write_name(TextHandle& result) {
    result.set_bytes(files().write_name());
}

void op_set_read_offset() {
    // The offset passes through a double, which holds every integer only up to 2^53:
    // 9007199254740993 arrives as 9007199254740992.
    files().set_read_offset(integer_operand64(number_operand()));
}
long double op_read_offset() {
    return static_cast<long double>(files().read_offset());
}
void op_set_write_offset() {
    files().set_write_offset(integer_operand64(number_operand()));
}
long double op_write_offset() {
    return static_cast<long double>(files().write_offset());
}

void op_set_error() {
    // Any nonzero logic value sets the flag, while op_error gives back exactly 0 or 1.
    files().set_error(run_logic() != 0);
}
uint8_t op_error() {
    return files().error() ? 1 : 0;
}

void op_set_text_length() {
    // Kept in a variable because the value is used twice; a second number_operand() would run
    // another operand. 3000000000 takes the first branch and gives 2147483647. A NaN fails the
    // comparison and so goes through integer_operand64, as 80 or -4 does.
    const double n = number_operand();
    // A NaN or a huge count is no length a text can have; it becomes 1 like
    // every other count below 1, or the largest length.
    files().set_text_length(n >= 2147483647.0 ? 2147483647 : integer_operand64(n));
}
long double op_text_length() {
    return files().text_length();
}

void op_set_wide_text() {
    files().set_wide_text(run_logic() != 0);
}
uint8_t op_wide_text() {
    return files().wide_text() ? 1 : 0;
}

// The two forms of `file_size` concern different files: reading asks the read file, setting
// changes the write file. A size just set is therefore read back only when both names mean the
// same file.
long double op_size() {
    return static_cast<long double>(files().read_file_size());
}
void op_set_size() {
    files().set_write_file_size(integer_operand64(number_operand()));
}

// --- typed access ----------------------------------------------------------------------

// data1: the NumberForm.
long double op_read_number() {
    // One callback serves all the number formats. The item being run carries the format in data1,
    // where register_typed_access put it.
    return files().read_number(static_cast<NumberForm>(self().data1));
}
void op_write_number() {
    // Taken from self() before the operand runs, because running the operand executes other items.
    // op_set_attribute and op_set_time keep the same order.
    const auto form = static_cast<NumberForm>(self().data1);
    files().write_number(form, number_operand());
}

void op_read_text0(TextHandle& result) {
    result.set_bytes(files().read_text0());
}
void op_read_textcr(TextHandle& result) {
    result.set_bytes(files().read_textcr());
}
void op_read_textn(TextHandle& result) {
    result.set_bytes(files().read_textn());
}
void op_write_text0() {
    files().write_text0(text_operand());
}
void op_write_textcr() {
    files().write_textcr(text_operand());
}
void op_write_textn() {
    files().write_textn(text_operand());
}

// --- whole files and directories ----------------------------------------------------------

template <bool (*Operation)(FileState&, std::string_view)>
void op_named_command() {
    // The command form drops the operation's result, and op_named_query returns it. The operand's
    // string is a temporary that lives until the call returns, so an operation may read its view
    // but must not keep it.
    Operation(files(), text_operand());
}
// The operation is a template argument, so each instance is a plain function without parameters
// that fits a Callback, and the item needs no data to choose the operation.
template <bool (*Operation)(FileState&, std::string_view)>
uint8_t op_named_query() {
    return Operation(files(), text_operand()) ? 1 : 0;
}

// For operations on two files. No operand is run: the operation gets only the state, so the
// program must have set the read name and the write name beforehand.
template <bool (*Operation)(FileState&)>
void op_pair_command() {
    Operation(files());
}
template <bool (*Operation)(FileState&)>
uint8_t op_pair_query() {
    return Operation(files()) ? 1 : 0;
}

// data1: the attribute bit.
uint8_t op_attribute() {
    // Undoes the cast to int32_t made at registration. The round trip keeps all 32 bits, so even
    // the top bit would survive as a mask.
    return file_has_attribute(files(), static_cast<uint32_t>(self().data1)) ? 1 : 0;
}
void op_set_attribute() {
    const auto bit = static_cast<uint32_t>(self().data1);
    set_file_attribute(files(), bit, run_logic() != 0);
}

// data1: the FileTimeKind.
long double op_time() {
    return file_time(files(), static_cast<FileTimeKind>(self().data1));
}
void op_set_time() {
    const auto kind = static_cast<FileTimeKind>(self().data1);
    set_file_time(files(), kind, number_operand());
}

void op_list(TextHandle& result) {
    result.set_bytes(file_list(files(), text_operand()));
}
// Without a mask: every name ("*.*").
void op_list_all(TextHandle& result) {
    result.set_bytes(file_list(files(), ""));
}

// Asked anew at each access, so a change of the current language takes effect with the next alias
// read or written. The order must match the fields of AliasLanguages, current before startup; both
// are int, so the compiler would not notice a swap.
AliasLanguages alias_languages() {
    return {current_language_index(), startup_language_index()};
}
void op_alias(TextHandle& result) {
    result.set_bytes(file_alias(files(), alias_languages()));
}
void op_set_alias() {
    // A statement of its own, so that the operand has run before alias_languages() is asked. As
    // arguments of one call the two could be evaluated in either order, and an operand that
    // changes the language would give an unpredictable row.
    const std::string alias = text_operand();
    set_file_alias(files(), alias_languages(), alias);
}

void op_dir_cur(TextHandle& result) {
    result.set_bytes(file_dir_cur(files()));
}
void op_set_dir_cur() {
    set_file_dir_cur(files(), text_operand());
}

void op_disk_label(TextHandle& result) {
    result.set_bytes(file_disk_label(files()));
}
void op_set_disk_label() {
    set_file_disk_label(files(), text_operand());
}

// Shared by the four numeric disk elements. The double result widens to the long double of a
// number callback without loss.
template <double (*Query)(FileState&)>
long double op_disk_query() {
    return Query(files());
}

// --- forms ------------------------------------------------------------------------------

using forms::leaf, forms::single;

// A name is registered separately for each result type: kCommand for the form that acts or sets, a
// value type for the form that yields something. `file_size` thus runs op_set_size as a command
// and op_size inside a number expression.
constexpr ResultType kCommand = ResultType::kCommand;
constexpr ResultType kNumber = ResultType::kNumber;
constexpr ResultType kLogic = ResultType::kLogic;
constexpr ResultType kText = ResultType::kText;

struct TypedElement {
    int32_t id;
    NumberForm form;
};
// Each row yields both a read and a write form in register_typed_access. A new format that
// FileState can handle needs only a row here, since the arrays and the loop take their size from
// kTypedCount.
constexpr TypedElement kTypedElements[] = {
    {id("file_bytes"), NumberForm::signed_byte},
    {id("file_byteu"), NumberForm::unsigned_byte},
    {id("file_words"), NumberForm::signed_word},
    {id("file_wordu"), NumberForm::unsigned_word},
    {id("file_3bytes"), NumberForm::signed_3bytes},
    {id("file_3byteu"), NumberForm::unsigned_3bytes},
    {id("file_dwords"), NumberForm::signed_dword},
    {id("file_dwordu"), NumberForm::unsigned_dword},
    {id("file_float"), NumberForm::single_float},
    {id("file_double"), NumberForm::double_float},
};
constexpr int kTypedCount = sizeof kTypedElements / sizeof kTypedElements[0];

struct AttributeElement {
    int32_t id;
    uint32_t bit;
    // When false, only the query is registered: a program can ask `file_dir` but has no command to
    // change it.
    bool settable;
};
constexpr AttributeElement kAttributeElements[] = {
    {id("file_rdonly"), file_attribute::kReadOnly, true},
    {id("file_hidden"), file_attribute::kHidden, true},
    {id("file_system"), file_attribute::kSystem, true},
    {id("file_archive"), file_attribute::kArchive, true},
    {id("file_dir"), file_attribute::kDirectory, false},
    {id("file_temporary"), file_attribute::kTemporary, false},
    {id("file_compressed"), file_attribute::kCompressed, false},
    {id("file_offline"), file_attribute::kOffline, false},
};
constexpr int kAttributeCount = sizeof kAttributeElements / sizeof kAttributeElements[0];

struct TimeElement {
    int32_t id;
    FileTimeKind kind;
};
// The arrays and the loop in register_whole_files use a literal 3 for these rows, so adding a row
// means changing them as well.
constexpr TimeElement kTimeElements[] = {{id("file_time_create"), FileTimeKind::creation},
                                         {id("file_time_access"), FileTimeKind::access},
                                         {id("file_time_write"), FileTimeKind::write}};

void register_typed_access() {
    // register_form is given the addresses of these forms, so they have static storage and stay
    // valid after this function returns. Each element needs its own entry because the format is
    // stored in the form.
    static ElementForm reads[kTypedCount];
    static ElementForm writes[kTypedCount];
    for (int i = 0; i < kTypedCount; ++i) {
        // The format travels as a plain integer. For `file_words`, i is 2: reads[2] and writes[2]
        // both carry signed_word, and the callbacks cast it back.
        const auto form = static_cast<int32_t>(kTypedElements[i].form);
        reads[i] = leaf(Callback(op_read_number), form);
        writes[i] = single(Callback(op_write_number), kNumber, form);
        register_form(kTypedElements[i].id, kNumber, &reads[i]);
        register_form(kTypedElements[i].id, kCommand, &writes[i]);
    }

    // Callbacks that fill a TextHandle are wrapped with Callback::of; those that return a number
    // or logic value, or nothing, use the constructor.
    static const ElementForm text0 = leaf(Callback::of(&op_read_text0));
    static const ElementForm textcr = leaf(Callback::of(&op_read_textcr));
    static const ElementForm textn = leaf(Callback::of(&op_read_textn));
    static const ElementForm write_text0 = single(Callback(op_write_text0), kText);
    static const ElementForm write_textcr = single(Callback(op_write_textcr), kText);
    static const ElementForm write_textn = single(Callback(op_write_textn), kText);
    register_form(id("file_text0"), kText, &text0);
    register_form(id("file_textcr"), kText, &textcr);
    register_form(id("file_textn"), kText, &textn);
    register_form(id("file_text0"), kCommand, &write_text0);
    register_form(id("file_textcr"), kCommand, &write_textcr);
    register_form(id("file_textn"), kCommand, &write_textn);
}

// The operand type given to `single` must agree with what the callback runs: kText with
// text_operand, kNumber with number_operand, kLogic with run_logic. Nothing in the C++ types ties
// the two together, so change them as a pair.
void register_file_settings() {
    static const ElementForm read_name = leaf(Callback::of(&op_read_name));
    static const ElementForm set_read_name = single(Callback(op_set_read_name), kText);
    static const ElementForm write_name = leaf(Callback::of(&op_write_name));
    static const ElementForm set_write_name = single(Callback(op_set_write_name), kText);
    static const ElementForm read_offset = leaf(Callback(op_read_offset));
    static const ElementForm set_read_offset = single(Callback(op_set_read_offset), kNumber);
    static const ElementForm write_offset = leaf(Callback(op_write_offset));
    static const ElementForm set_write_offset = single(Callback(op_set_write_offset), kNumber);
    static const ElementForm error = leaf(Callback(op_error));
    static const ElementForm set_error = single(Callback(op_set_error), kLogic);
    static const ElementForm text_length = leaf(Callback(op_text_length));
    static const ElementForm set_text_length = single(Callback(op_set_text_length), kNumber);
    static const ElementForm wide_text = leaf(Callback(op_wide_text));
    static const ElementForm set_wide_text = single(Callback(op_set_wide_text), kLogic);
    static const ElementForm size = leaf(Callback(op_size));
    static const ElementForm set_size = single(Callback(op_set_size), kNumber);
    register_form(id("file_read"), kText, &read_name);
    register_form(id("file_read"), kCommand, &set_read_name);
    register_form(id("file_write"), kText, &write_name);
    register_form(id("file_write"), kCommand, &set_write_name);
    register_form(id("file_readoff"), kNumber, &read_offset);
    register_form(id("file_readoff"), kCommand, &set_read_offset);
    register_form(id("file_writeoff"), kNumber, &write_offset);
    register_form(id("file_writeoff"), kCommand, &set_write_offset);
    register_form(id("file_error"), kLogic, &error);
    register_form(id("file_error"), kCommand, &set_error);
    register_form(id("file_textn_len"), kNumber, &text_length);
    register_form(id("file_textn_len"), kCommand, &set_text_length);
    register_form(id("file_text_unicode"), kLogic, &wide_text);
    register_form(id("file_text_unicode"), kCommand, &set_wide_text);
    register_form(id("file_size"), kNumber, &size);
    register_form(id("file_size"), kCommand, &set_size);
}

void register_whole_files() {
    // The same operation is instantiated twice, as a command that ignores success and as a logic
    // query that reports it. `file_test` gets only the query, since its answer is all it yields
    // here.
    static const ElementForm new_command = single(Callback(op_named_command<file_new>), kText);
    static const ElementForm new_query = single(Callback(op_named_query<file_new>), kText);
    static const ElementForm dir_command = single(Callback(op_named_command<file_dir_new>), kText);
    static const ElementForm dir_query = single(Callback(op_named_query<file_dir_new>), kText);
    static const ElementForm delete_command =
        single(Callback(op_named_command<file_delete>), kText);
    static const ElementForm delete_query = single(Callback(op_named_query<file_delete>), kText);
    static const ElementForm test = single(Callback(op_named_query<file_test>), kText);
    // `leaf`, because copy and move take both names from the state; a form with an operand would
    // leave that operand unread by the callback.
    static const ElementForm copy_command = leaf(Callback(op_pair_command<file_copy>));
    static const ElementForm copy_query = leaf(Callback(op_pair_query<file_copy>));
    static const ElementForm move_command = leaf(Callback(op_pair_command<file_move>));
    static const ElementForm move_query = leaf(Callback(op_pair_query<file_move>));
    register_form(id("file_new"), kCommand, &new_command);
    register_form(id("file_new"), kLogic, &new_query);
    register_form(id("file_dir_new"), kCommand, &dir_command);
    register_form(id("file_dir_new"), kLogic, &dir_query);
    register_form(id("file_delete"), kCommand, &delete_command);
    register_form(id("file_delete"), kLogic, &delete_query);
    register_form(id("file_test"), kLogic, &test);
    register_form(id("file_copy"), kCommand, &copy_command);
    register_form(id("file_copy"), kLogic, &copy_query);
    register_form(id("file_move"), kCommand, &move_command);
    register_form(id("file_move"), kLogic, &move_query);

    static ElementForm attributes[kAttributeCount];
    static ElementForm set_attributes[kAttributeCount];
    for (int i = 0; i < kAttributeCount; ++i) {
        const AttributeElement& a = kAttributeElements[i];
        attributes[i] = leaf(Callback(op_attribute), static_cast<int32_t>(a.bit));
        register_form(a.id, kLogic, &attributes[i]);
        // For `file_dir`, i is 4: attributes[4] is registered, while set_attributes[4] stays a
        // default form that nothing refers to.
        if (!a.settable) continue;
        set_attributes[i] = single(Callback(op_set_attribute), kLogic, static_cast<int32_t>(a.bit));
        register_form(a.id, kCommand, &set_attributes[i]);
    }

    static ElementForm times[3];
    static ElementForm set_times[3];
    for (int i = 0; i < 3; ++i) {
        const auto kind = static_cast<int32_t>(kTimeElements[i].kind);
        times[i] = leaf(Callback(op_time), kind);
        set_times[i] = single(Callback(op_set_time), kNumber, kind);
        register_form(kTimeElements[i].id, kNumber, &times[i]);
        register_form(kTimeElements[i].id, kCommand, &set_times[i]);
    }

    // The mask is optional in the language; without a way for a form to
    // default a missing operand, a listing needs its mask ("" or "*.*" lists all).
    static const ElementForm list =
        forms::optional(Callback::of(&op_list), Callback::of(&op_list_all), kText);
    // One form holds two callbacks because op_list always runs an operand; a listing without a
    // mask needs op_list_all, which runs none.
    register_form(id("file_list"), kText, &list);
    static const ElementForm alias = leaf(Callback::of(&op_alias));
    static const ElementForm set_alias = single(Callback(op_set_alias), kText);
    register_form(id("file_alias"), kText, &alias);
    register_form(id("file_alias"), kCommand, &set_alias);
}

void register_directory_and_disk() {
    static const ElementForm dir_cur = leaf(Callback::of(&op_dir_cur));
    static const ElementForm set_dir_cur = single(Callback(op_set_dir_cur), kText);
    static const ElementForm label = leaf(Callback::of(&op_disk_label));
    static const ElementForm set_label = single(Callback(op_set_disk_label), kText);
    // Size, free space, serial number and type are registered as numbers only; of the disk
    // elements, just the label has a command form.
    static const ElementForm disk_size = leaf(Callback(op_disk_query<file_disk_size>));
    static const ElementForm disk_free = leaf(Callback(op_disk_query<file_disk_free>));
    static const ElementForm disk_serial = leaf(Callback(op_disk_query<file_disk_serial>));
    static const ElementForm disk_type = leaf(Callback(op_disk_query<file_disk_type>));
    register_form(id("file_dir_cur"), kText, &dir_cur);
    register_form(id("file_dir_cur"), kCommand, &set_dir_cur);
    register_form(id("file_disk_label"), kText, &label);
    register_form(id("file_disk_label"), kCommand, &set_label);
    register_form(id("file_disk_size"), kNumber, &disk_size);
    register_form(id("file_disk_free"), kNumber, &disk_free);
    register_form(id("file_disk_serial"), kNumber, &disk_serial);
    register_form(id("file_disk_type"), kNumber, &disk_type);
}

}  // namespace

// This and close_files act on the state directly. They run no operand and do not ask self(), so
// they need no item being executed.
void count_down_file_idle() {
    file_state().idle_tick();
}

void close_files() {
    file_state().shutdown();
}

// The four groups register different names, so their order does not matter. Call this before
// compiling a program that uses the file elements.
void register_file_elements() {
    register_file_settings();
    register_typed_access();
    register_whole_files();
    register_directory_and_disk();
}

}  // namespace kv
