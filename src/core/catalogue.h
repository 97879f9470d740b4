#pragma once
// The element catalogue: one row per element of the language, keyed by its
// function ID, with the name that program images (IMPORT), the source
// language, the dumper and the docs use for it.
//
// A row grows with the system: the subsystem that owns an element registers,
// for each result type that the element compiles as, a compile form (its
// operand pattern and callback, a type that the compiler defines). The
// catalogue only stores the pointer, so new forms and new patterns need no
// change here or in the compiler's driver.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

enum class ResultType : uint8_t {
    kCommand,
    kNumber,
    kLogic,
    kText,
    kPicture,
    kBackground,
    kMap,
    kSprite,
    kSound,
    kMusic,
};
constexpr int kResultTypeCount = 10;

// Defined by the compiler; opaque to the catalogue.
struct ElementForm;

struct ElementRow {
    int32_t id = 0;
    std::string_view name;
    // The names that the system gave where an element had only an ID.
    bool named_here = false;
    // Compile form per result type; null = not compiled as that type.
    std::array<const ElementForm*, kResultTypeCount> forms{};

    const ElementForm* form(ResultType type) const { return forms[static_cast<int>(type)]; }
};

// Function IDs that the loader, the tools and the structural parts of the
// compiler name directly.
namespace element {
constexpr int32_t kGroup = 1;
constexpr int32_t kIf = 2;
constexpr int32_t kCaseExpr = 12;
constexpr int32_t kCaseOn = 13;
constexpr int32_t kCaseEqu = 14;
constexpr int32_t kDefault = 15;
constexpr int32_t kNumSign = 10;
constexpr int32_t kNum = 16;
constexpr int32_t kDigit0 = 17;  // ... 26 for 9
constexpr int32_t kDigit9 = 26;
constexpr int32_t kNumPoint = 27;
constexpr int32_t kNumExp = 28;
constexpr int32_t kReal = 43;
constexpr int32_t kPicture = 44;
constexpr int32_t kSound = 45;
constexpr int32_t kMusic = 46;
constexpr int32_t kFunction = 47;
constexpr int32_t kMap = 48;
constexpr int32_t kSprite = 49;
constexpr int32_t kText = 51;
constexpr int32_t kIparam = 53;
constexpr int32_t kOparam = 54;
constexpr int32_t kList = 56;
constexpr int32_t kLogic = 63;
constexpr int32_t kTextConst = 64;
constexpr int32_t kTrue = 65;
constexpr int32_t kFalse = 66;
constexpr int32_t kCommandLine = 244;
constexpr int32_t kReturnCode = 245;
constexpr int32_t kBackground = 246;
constexpr int32_t kListSize = 255;
constexpr int32_t kListIndex = 256;
constexpr int32_t kListAuto = 257;
constexpr int32_t kComment = 402;
constexpr int32_t kTextAdd = 285;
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

// Registers how element `id` compiles as `type` (start-up of each subsystem).
// Returns false when the ID has no row.
bool register_form(int32_t id, ResultType type, const ElementForm* form);

}  // namespace kv
