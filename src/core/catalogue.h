#pragma once
// The element catalogue: one row per element of the language, keyed by its
// function ID, with the name that program images (IMPORT), the source
// language, the dumper and the docs use for it, and the columns that the
// loader, the compiler and the source tools read (core/catalogue_rows.h).
//
// The table is built at compile time. `id("name")` gives an element's function
// ID as a constant, so that a misspelt name does not compile.
//
// A row grows with the system: the subsystem that owns an element registers,
// for each result type that the element compiles as, a compile form (its
// operand pattern and callback, core/element_form.h). The catalogue only
// stores the pointer, so new forms and new patterns need no change here or in
// the compiler's driver. A form is registered once: a second registration of
// the same element and type is refused and remembered as a conflict.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/catalogue_rows.h"

namespace kv {

// The function ID of the element called `name`. Evaluated at compile time: a
// name that no row has is not a constant, and the build stops there.
consteval int32_t id(std::string_view name) {
    for (const ElementRow& row : catalogue_rows::kRows)
        if (row.name == name) return row.id;
    throw "no element of the language has this name";
}

// Function IDs that the loader, the tools and the structural parts of the
// compiler name directly.
namespace element {
constexpr int32_t kGroup = id("group");
constexpr int32_t kIf = id("if");
constexpr int32_t kCaseExpr = id("case_expr");
constexpr int32_t kCaseOn = id("case_on");
constexpr int32_t kCaseEqu = id("case_equ");
constexpr int32_t kDefault = id("default");
constexpr int32_t kNumSign = id("num_sign");
constexpr int32_t kNum = id("num");
constexpr int32_t kDigit0 = id("0");  // ... kDigit9 for 9
constexpr int32_t kDigit9 = id("9");
constexpr int32_t kNumPoint = id("num_point");
constexpr int32_t kNumExp = id("num_exp");
constexpr int32_t kReal = id("real");
constexpr int32_t kPicture = id("picture");
constexpr int32_t kSound = id("sound");
constexpr int32_t kMusic = id("music");
constexpr int32_t kFunction = id("function");
constexpr int32_t kMap = id("map");
constexpr int32_t kSprite = id("sprite");
constexpr int32_t kText = id("text");
constexpr int32_t kIparam = id("iparam");
constexpr int32_t kOparam = id("oparam");
constexpr int32_t kList = id("list");
constexpr int32_t kLogic = id("logic");
constexpr int32_t kTextConst = id("text_const");
constexpr int32_t kTrue = id("true");
constexpr int32_t kFalse = id("false");
constexpr int32_t kCommandLine = id("command_line");
constexpr int32_t kReturnCode = id("return_code");
constexpr int32_t kBackground = id("background");
constexpr int32_t kListSize = id("list_size");
constexpr int32_t kListIndex = id("list_index");
constexpr int32_t kListAuto = id("list_auto");
constexpr int32_t kComment = id("comment");
constexpr int32_t kTextAdd = id("text_add");
// 20000 + a value type's ID names a user-function call in the role of an
// operand of that type (20047: the call as a command).
constexpr int32_t kCallRoleBase = 20000;
}  // namespace element

// Every row, in order of function ID.
std::span<const ElementRow> all_elements();
// The row of a function ID or a name; null when there is none.
const ElementRow* find_element(int32_t id);
const ElementRow* find_element(std::string_view name);
inline std::string_view element_name(int32_t id) {
    const ElementRow* row = find_element(id);
    return row ? row->name : std::string_view{};
}

// The digit element of a number literal's character ('0' ... '9', '-', '.',
// 'E' or 'e'); 0 for any other character.
int32_t digit_element(char c);
// The character that a digit element stands for; 0 for other IDs.
char digit_of(int32_t id);
// The value type that a declaration of `id` stores; kCommand for none.
ResultType declared_type(int32_t id);
// True for the words written between operands: (a and b).
bool is_infix_word(std::string_view word);

// The subsystem's name, for messages ("texts", "key constants" ...).
std::string_view subsystem_name(Subsystem subsystem);

// Registers how element `id` compiles as `type` (start-up of each subsystem).
// Returns false, and stores nothing, when the ID has no row, the form is null,
// or a form for this element and type is already registered.
bool register_form(int32_t id, ResultType type, const ElementForm* form);

// What the registrations did, for the checks of the catalogue.
struct RegistrationConflict {
    int32_t id;
    ResultType type;
};
struct RegistrationRecord {
    // Registrations refused because the element and type had a form already.
    std::vector<RegistrationConflict> conflicts;
    // Registrations of IDs without a row, or without a form.
    std::vector<int32_t> unknown;
    // Subsystems with at least one registered row.
    std::array<bool, kSubsystemCount> present{};
};
const RegistrationRecord& registrations();

// The same rules on a table of its own (for tests of the rules).
class FormTable {
  public:
    bool add(int32_t id, ResultType type, const ElementForm* form);
    const ElementForm* get(int32_t id, ResultType type) const;
    const RegistrationRecord& record() const { return record_; }

  private:
    std::vector<std::array<const ElementForm*, kResultTypeCount>> forms_;
    RegistrationRecord record_;
};

}  // namespace kv
