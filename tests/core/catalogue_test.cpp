// The element catalogue: one row per function ID, found by ID and by name.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue.h"
#include "interp/elements.h"

using namespace kv;

namespace {

TEST(Catalogue, IdsAndNamesAreUniqueAndSorted) {
    std::set<std::string_view> names;
    // Starting at -1 and demanding a strict rise rules out negative IDs, duplicates and unsorted
    // rows in one check.
    int32_t previous = -1;
    for (const ElementRow& row : all_elements()) {
        EXPECT_GT(row.id, previous);
        previous = row.id;
        EXPECT_FALSE(row.name.empty()) << row.id;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Both lookups are compared by address: they must return the row in the table itself, not
        // an equal copy or another row.
        EXPECT_EQ(find_element(row.id), &row);
        EXPECT_EQ(find_element(row.name), &row);
    }
}

TEST(Catalogue, KnowsTheElementsOfEveryFamily) {
    struct Case {
        int32_t id;
        const char* name;
    } cases[] = {
        {1, "group"},
        {2, "if"},
        {3, "if_cond"},
        {17, "0"},
        {26, "9"},
        {29, "="},
        {30, "<>"},
        {31, ">="},
        {32, "<="},
        {33, ">"},
        {34, "<"},
        {39, "+"},
        {40, "-"},
        {41, "*"},
        {42, "/"},
        {47, "function"},
        {56, "list"},
        {64, "text_const"},
        {133, "screen_capture"},
        {244, "command_line"},
        {255, "list_size"},
        {399, "sound_play_volume"},
        {402, "comment"},
        {475, "file_textcr"},
        {278, "text_left_len"},
        {250, "sprite_x"},
        {635, "-1"},
        {657, "net_value2"},
        {787, "mixer_channel"},
        {753, "com_open"},
        {585, "joystick_x"},
        {603, "button_new"},
        {524, "dialog_text"},
        {484, "date_time"},
        {410, "music_play"},
        {368, "textout_x"},
    };
    for (const Case& c : cases) {
        const ElementRow* row = find_element(c.id);
        // The assertion stops the test before a missing row would be dereferenced below.
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->name, c.name);
        EXPECT_FALSE(row->given_name) << c.name;
    }
    // ID 50 is a gap between existing rows, -1 lies below the table and 1 << 30 far above it. A
    // lookup that indexes by ID has to survive all three and return null.
    EXPECT_EQ(find_element(50), nullptr);
    EXPECT_EQ(find_element("no_such_element"), nullptr);
    EXPECT_EQ(find_element(-1), nullptr);
    EXPECT_EQ(find_element(1 << 30), nullptr);
}

TEST(Catalogue, NamesGivenHereFollowTheConventions) {
    for (auto [id, name] :
         std::initializer_list<std::pair<int32_t, const char*>>{{10, "num_sign"},
                                                                {27, "num_point"},
                                                                {28, "num_exp"},
                                                                {146, "vk_a"},
                                                                {139, "vk_f6"},
                                                                {217, "vk_left"},
                                                                {351, "vk_rshift"},
                                                                {717, "dialog_reserved1"}}) {
        const ElementRow* row = find_element(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->name, name);
        // `given_name` is what separates these rows from those in the test above, where the flag
        // must be false.
        EXPECT_TRUE(row->given_name);
    }
    // Keys named by the language keep their names.
    EXPECT_EQ(find_element(187)->name, "vk_numenter");
    EXPECT_FALSE(find_element(187)->given_name);
}

TEST(Catalogue, AFormIsRegisteredOnceAndNeverReplaced) {
    // The two ints only lend their addresses: the test needs two distinct non-null pointers to
    // tell the forms apart and never reads through them itself.
    static const int first_marker = 0, second_marker = 0;
    const auto* first = reinterpret_cast<const ElementForm*>(&first_marker);
    const auto* second = reinterpret_cast<const ElementForm*>(&second_marker);
    FormTable table;
    EXPECT_TRUE(table.add(id("+"), ResultType::kNumber, first));
    EXPECT_TRUE(table.add(id("+"), ResultType::kText, second));  // another type: its own form
    // The key is the pair of ID and result type. A second add for the same pair is refused and
    // noted as a conflict, and the lookups below still find the first form.
    EXPECT_FALSE(table.add(id("+"), ResultType::kNumber, second));
    EXPECT_EQ(table.get(id("+"), ResultType::kNumber), first);
    EXPECT_EQ(table.get(id("+"), ResultType::kText), second);
    // A type that was never registered for the ID gives null, even though the ID has forms for two
    // other types.
    EXPECT_EQ(table.get(id("+"), ResultType::kCommand), nullptr);
    ASSERT_EQ(table.record().conflicts.size(), 1u);
    EXPECT_EQ(table.record().conflicts[0].id, id("+"));
    EXPECT_FALSE(table.add(50, ResultType::kNumber, first));         // no such row
    EXPECT_FALSE(table.add(id("-"), ResultType::kNumber, nullptr));  // no form
    // Both refused adds land in `unknown`, the missing row as well as the null form, and neither
    // counts as a conflict.
    EXPECT_EQ(table.record().unknown.size(), 2u);
    EXPECT_TRUE(table.record().present[static_cast<int>(Subsystem::kNumbers)]);
    // A subsystem is marked present by the row's own subsystem, not by the result type. "+" was
    // registered with a kText form too, yet only the numbers become present.
    EXPECT_FALSE(table.record().present[static_cast<int>(Subsystem::kTexts)]);
}

// Every subsystem that the build holds registers its elements at start: no
// registration replaces another or names a missing row, and every operation of
// a subsystem that registers anything has a form. The subsystems that
// register something are listed, so that the test says what it covers.
TEST(Catalogue, EveryOperationOfTheBuiltSubsystemsIsRegistered) {
    // Fills the global record that registrations() returns, so it has to run before the record is
    // read.
    register_elements();
    const RegistrationRecord& r = registrations();
    for (const RegistrationConflict& c : r.conflicts)
        ADD_FAILURE() << element_name(c.id) << " registered twice for result type "
                      << static_cast<int>(c.type);
    for (int32_t unknown : r.unknown)
        ADD_FAILURE() << "a registration for ID " << unknown << ", which has no row or no form";
    int built = 0;
    for (const ElementRow& row : all_elements()) {
        // Rows of a subsystem that registered nothing are passed over, so a build without that
        // subsystem does not fail here.
        if (!r.present[static_cast<size_t>(row.subsystem)]) continue;
        bool any = false;
        // One form for one result type is enough; the loop does not ask for a form of every type.
        for (int t = 0; t < kResultTypeCount; ++t)
            any |= row.form(static_cast<ResultType>(t)) != nullptr;
        // Only operations must have a form. Parameters, branches and other roles may lack one
        // without failing.
        if (row.role == ElementRole::kOperation) {
            ++built;
            EXPECT_TRUE(any) << row.name << " (" << row.id << ") has no form, though the "
                             << subsystem_name(row.subsystem) << " register their elements";
        }
    }
    // The interpreter's structures and the function library are built.
    for (Subsystem s :
         {Subsystem::kProgram, Subsystem::kNumbers, Subsystem::kTexts, Subsystem::kLogicFunctions,
          Subsystem::kFiles, Subsystem::kServices, Subsystem::kConsole, Subsystem::kKeys})
        EXPECT_TRUE(r.present[static_cast<size_t>(s)]) << subsystem_name(s);
    // A lower bound on the operations checked: if the loop skipped nearly every row, the test
    // would otherwise pass without having looked at anything.
    EXPECT_GT(built, 250);
}

TEST(Catalogue, ColumnsDescribeTheRolesOfElements) {
    // Parameters and branches name the element they stand below.
    EXPECT_EQ(find_element("if_cond")->parent, id("if"));
    EXPECT_EQ(find_element("then")->role, ElementRole::kBranch);
    EXPECT_EQ(find_element("sound_play_volume")->parent, id("sound_play"));
    EXPECT_EQ(find_element("sound_play_volume")->role, ElementRole::kParameter);
    // Declarations and the values they store.
    EXPECT_EQ(declared_type(id("real")), ResultType::kNumber);
    EXPECT_EQ(declared_type(id("background")), ResultType::kBackground);
    EXPECT_EQ(declared_type(id("list_size")), ResultType::kNumber);
    EXPECT_EQ(declared_type(id("command_line")), ResultType::kText);
    EXPECT_EQ(declared_type(id("text_len")), ResultType::kCommand);
    // Although list_size is a list part and not a declaration by role, declared_type still gives
    // it a number type above.
    EXPECT_EQ(find_element("list_size")->role, ElementRole::kListPart);
    // Digits of number literals, both ways.
    for (char c : std::string_view("0123456789-.E")) {
        // Zero means "no element" from digit_element and "no digit" from digit_of, so it must not
        // appear for any character of a literal.
        ASSERT_NE(digit_element(c), 0) << c;
        EXPECT_EQ(digit_of(digit_element(c)), c);
    }
    // Lower-case e shares the element of E, so the way back yields the capital: 'e' goes to
    // num_exp, which reads as 'E'. That is why only 'E' is in the round trip above.
    EXPECT_EQ(digit_element('e'), id("num_exp"));
    EXPECT_EQ(digit_element('x'), 0);
    EXPECT_EQ(digit_of(id("num")), 0);
    // The infix words.
    for (const ElementRow& row : all_elements())
        EXPECT_EQ(row.infix, row.name == "and" || row.name == "or" || row.name == "xor" ||
                                 row.name == "mod" || row.name == "power")
            << row.name;
}

}  // namespace

namespace {

// docs/elements.md lists the catalogue; a row added to one and not the other
// shows here.
TEST(Catalogue, TheElementListInTheDocsMatchesTheTable) {
    std::ifstream in(KOVRA_SOURCE_DIR "/docs/elements.md");
    ASSERT_TRUE(in) << "docs/elements.md";
    std::string line;
    std::vector<std::pair<int32_t, std::string>> listed;
    bool in_list = false;
    while (std::getline(in, line)) {
        // Tables before this heading are ignored. The flag is never cleared, so a table row with a
        // backtick placed after the list would be read as an element too.
        if (line == "## All elements") in_list = true;
        // The backtick test drops the table's header and separator rows, which hold no quoted
        // name.
        if (!in_list || line.rfind("| ", 0) != 0 || line.find('`') == std::string::npos) continue;
        // The name runs from the first backtick to the last one on the line, so no other cell of
        // the row may contain backticks.
        const size_t open = line.find('`'), close = line.rfind('`');
        std::string name = line.substr(open + 1, close - open - 1);
        // A pipe inside a Markdown table cell is written with a backslash before it, which is
        // removed here to get the real name. Each replacement shortens the string, so the loop
        // ends.
        for (size_t at; (at = name.find("\\|")) != std::string::npos;)
            name.replace(at, 2, "|");
        // Skipping the leading "| " leaves the ID at the front, and stoi stops at the first
        // character after the digits: "| 475 | `file_textcr` |" gives 475. A first cell without a
        // number would throw.
        listed.push_back({std::stoi(line.substr(2)), name});
    }
    // The sizes must agree before the loop indexes both lists with the same i. The comparison goes
    // by position, so the document has to keep the table's ascending ID order.
    ASSERT_EQ(listed.size(), all_elements().size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].first, all_elements()[i].id);
        EXPECT_EQ(listed[i].second, all_elements()[i].name);
    }
}

}  // namespace
