/*
 * Answers lookups on the element rows and keeps the compile forms registered for them. Three
 * indexes are computed from the rows by the compiler: by ID, by name and by number-literal
 * character. The static assertions stop the build if the rows break the rules that these indexes
 * rest on. Only the form table changes at run time: register_form fills the one shared table, and
 * ElementRow::form and registrations read it. A form whose registration has not run yet reads as
 * null, so subsystems must register before the forms are used.
 */
#include "core/catalogue.h"

#include <algorithm>

namespace kv {

namespace {

using catalogue_rows::kRows;
constexpr size_t kRowCount = std::size(kRows);

// The largest row ID fixes the size of both the ID index and the form table, so a row with a far
// higher ID enlarges both.
constexpr int32_t kMaxId = [] {
    int32_t m = 0;
    for (const ElementRow& r : kRows)
        m = std::max(m, r.id);
    return m;
}();

// Checks of the table itself, at compile time: IDs ascending, names unique
// and non-empty, parents that exist.
constexpr bool rows_are_sound() {
    for (size_t i = 0; i < kRowCount; ++i) {
        if (kRows[i].id < 0 || kRows[i].name.empty()) return false;
        // Equal IDs fail as well as descending ones, so no two rows can claim the same slot of
        // kRowOfId.
        if (i > 0 && kRows[i - 1].id >= kRows[i].id) return false;
    }
    return true;
}
static_assert(rows_are_sound(), "catalogue rows must have ascending IDs and names");

// Row index per function ID, -1 where none.
constexpr auto kRowOfId = [] {
    std::array<int16_t, kMaxId + 1> index{};
    // Row index 0 is a real row, so gaps between the IDs need -1 as their mark.
    index.fill(-1);
    for (size_t i = 0; i < kRowCount; ++i)
        index[static_cast<size_t>(kRows[i].id)] = static_cast<int16_t>(i);
    return index;
}();

constexpr bool parents_exist() {
    // Parent 0 means that the row has none. The test against kMaxId comes first because it keeps
    // the index inside kRowOfId.
    for (const ElementRow& r : kRows)
        if (r.parent != 0 && (r.parent > kMaxId || kRowOfId[static_cast<size_t>(r.parent)] < 0))
            return false;
    return true;
}
static_assert(parents_exist(), "a row's parent must be a row");

// Row indexes sorted by name.
constexpr auto kByName = [] {
    std::array<int16_t, kRowCount> order{};
    for (size_t i = 0; i < kRowCount; ++i)
        order[i] = static_cast<int16_t>(i);
    // Only the indexes are sorted; kRows itself stays in ID order, as kRowOfId expects.
    std::sort(order.begin(), order.end(),
              [](int16_t a, int16_t b) { return kRows[a].name < kRows[b].name; });
    return order;
}();

constexpr bool names_unique() {
    // Equal names are neighbours in kByName, so comparing each entry with the one before it finds
    // any duplicate.
    for (size_t i = 1; i < kRowCount; ++i)
        if (kRows[kByName[i - 1]].name == kRows[kByName[i]].name) return false;
    return true;
}
static_assert(names_unique(), "two catalogue rows have the same name");

// The digit element of each character, built from the rows' digit column.
constexpr auto kDigitOfChar = [] {
    std::array<int32_t, 256> d{};
    for (const ElementRow& r : kRows)
        if (r.role == ElementRole::kDigit) d[static_cast<unsigned char>(r.digit)] = r.id;
    // Runs after the loop, because it copies the entry that the row for 'E' has filled in; both
    // letters then give the same element.
    d[static_cast<unsigned char>('e')] = d[static_cast<unsigned char>('E')];
    return d;
}();

FormTable& global_forms() {
    // Built on the first call, so a registration made during static initialisation in another
    // source file still finds a constructed table.
    static FormTable table;
    return table;
}

}  // namespace

std::span<const ElementRow> all_elements() {
    return kRows;
}

const ElementRow* find_element(int32_t id) {
    // IDs without a row are ordinary input here: the range test covers those outside the index,
    // the -1 test the gaps within it.
    if (id < 0 || id > kMaxId) return nullptr;
    const int16_t i = kRowOfId[static_cast<size_t>(id)];
    return i < 0 ? nullptr : &kRows[i];
}

const ElementRow* find_element(std::string_view name) {
    // A binary search that gives the first name not below the wanted one, which may be a different
    // name or the end; hence the equality test.
    auto it = std::lower_bound(kByName.begin(), kByName.end(), name,
                               [](int16_t row, std::string_view n) { return kRows[row].name < n; });
    return (it != kByName.end() && kRows[*it].name == name) ? &kRows[*it] : nullptr;
}

int32_t digit_element(char c) {
    // Plain char may be signed; without the cast, a byte from 128 up could become a negative
    // index.
    return kDigitOfChar[static_cast<unsigned char>(c)];
}

char digit_of(int32_t id) {
    const ElementRow* row = find_element(id);
    return row && row->role == ElementRole::kDigit ? row->digit : 0;
}

ResultType declared_type(int32_t id) {
    const ElementRow* row = find_element(id);
    return row ? row->declared : ResultType::kCommand;
}

bool is_infix_word(std::string_view word) {
    const ElementRow* row = find_element(word);
    return row && row->infix;
}

std::string_view subsystem_name(Subsystem subsystem) {
    // Indexed by the enumerator's value, so the order must follow Subsystem. The assertion below
    // checks the count, not the order.
    static constexpr std::string_view kNames[] = {"program structures",
                                                  "figures",
                                                  "main window input",
                                                  "key constants",
                                                  "pictures and maps",
                                                  "backgrounds",
                                                  "sprites",
                                                  "display",
                                                  "drawing",
                                                  "sounds",
                                                  "music",
                                                  "CD audio",
                                                  "mixer",
                                                  "serial ports",
                                                  "network",
                                                  "console",
                                                  "joystick",
                                                  "window elements",
                                                  "dialogs",
                                                  "texts",
                                                  "numbers",
                                                  "logic functions",
                                                  "files",
                                                  "services"};
    static_assert(std::size(kNames) == kSubsystemCount);
    return kNames[static_cast<size_t>(subsystem)];
}

const ElementForm* ElementRow::form(ResultType type) const {
    return global_forms().get(id, type);
}

bool FormTable::add(int32_t id, ResultType type, const ElementForm* form) {
    const ElementRow* row = find_element(id);
    if (!row || !form) {
        record_.unknown.push_back(id);
        return false;
    }
    // The first accepted ID sizes the table for all IDs, with every slot null. find_element has
    // already shown that the ID lies within 0 ... kMaxId.
    if (forms_.empty()) forms_.resize(static_cast<size_t>(kMaxId) + 1);
    // A reference to the stored pointer, so that the assignment below fills the table itself.
    const ElementForm*& slot = forms_[static_cast<size_t>(id)][static_cast<size_t>(type)];
    if (slot) {
        record_.conflicts.push_back({id, type});
        return false;
    }
    slot = form;
    // Reached only once a form is stored; a refused registration does not mark its subsystem as
    // present.
    record_.present[static_cast<size_t>(row->subsystem)] = true;
    return true;
}

const ElementForm* FormTable::get(int32_t id, ResultType type) const {
    // Before the first successful add the table has size 0, so every ID gives null here.
    if (id < 0 || static_cast<size_t>(id) >= forms_.size()) return nullptr;
    return forms_[static_cast<size_t>(id)][static_cast<size_t>(type)];
}

bool register_form(int32_t id, ResultType type, const ElementForm* form) {
    return global_forms().add(id, type, form);
}

const RegistrationRecord& registrations() {
    return global_forms().record();
}

}  // namespace kv
