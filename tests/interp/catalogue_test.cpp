// The element catalogue: one row per function ID, found by ID and by name.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue.h"

using namespace kv;

namespace {

TEST(Catalogue, IdsAndNamesAreUniqueAndSorted) {
    std::set<std::string_view> names;
    // Starting at -1 admits ID 0 as the first row and refuses a negative one. The strict
    // comparison below then proves order and uniqueness together.
    int32_t previous = -1;
    for (const ElementRow& row : all_elements()) {
        EXPECT_GT(row.id, previous);
        previous = row.id;
        EXPECT_FALSE(row.name.empty()) << row.id;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Addresses are compared, so both lookups must return the table's own row and not a copy
        // or an equal row elsewhere.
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
        // Ends the test on a missing row, because the next lines dereference the pointer.
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->name, c.name);
        EXPECT_FALSE(row->named_here) << c.name;
    }
    // ID 50 is a gap between existing rows, while -1 and 1 << 30 lie below and far above the
    // table, so a lookup has to handle both ends as well as holes.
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
        EXPECT_TRUE(row->named_here);
    }
    // Keys named by the language keep their names.
    EXPECT_EQ(find_element(187)->name, "vk_numenter");
    // The flag belongs to the single row, not to the key family: vk_a above has it set, this key
    // does not.
    EXPECT_FALSE(find_element(187)->named_here);
}

TEST(Catalogue, SubsystemsRegisterFormsPerResultType) {
    // Only the address of this marker matters. It stands in for a form and is compared, never read
    // as one.
    static const int form_marker = 0;
    const auto* form = reinterpret_cast<const ElementForm*>(&form_marker);
    EXPECT_TRUE(register_form(39, ResultType::kNumber, form));
    EXPECT_EQ(find_element(39)->form(ResultType::kNumber), form);
    // Each result type has its own slot, so filling the number slot must leave the command slot
    // empty.
    EXPECT_EQ(find_element(39)->form(ResultType::kCommand), nullptr);
    EXPECT_FALSE(register_form(50, ResultType::kNumber, form));
    // The table is shared by the whole process, so the slot is emptied again; a later test would
    // otherwise find a pointer to something that is no form.
    register_form(39, ResultType::kNumber, nullptr);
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
        // Nothing resets this flag, so rows with a backtick in any later section would be counted
        // too.
        if (line == "## All elements") in_list = true;
        // A table's heading and separator rows carry no backtick and are skipped here, before
        // std::stoi could throw on them.
        if (!in_list || line.rfind("| ", 0) != 0 || line.find('`') == std::string::npos) continue;
        // The name is everything between the first and the last backtick, so a row may hold no
        // other code span.
        const size_t open = line.find('`'), close = line.rfind('`');
        std::string name = line.substr(open + 1, close - open - 1);
        // A pipe inside a Markdown table cell is written with a backslash, which is removed here.
        // Each pass takes one backslash away, so the loop ends.
        for (size_t at; (at = name.find("\\|")) != std::string::npos;)
            name.replace(at, 2, "|");
        // Conversion starts behind the leading "| " and stops at the first character that is no
        // digit: "| 30 | ..." gives 30.
        listed.push_back({std::stoi(line.substr(2)), name});
    }
    // Must hold before the loop, which indexes both lists by the same position. The docs therefore
    // have to keep the table's order as well.
    ASSERT_EQ(listed.size(), all_elements().size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].first, all_elements()[i].id);
        EXPECT_EQ(listed[i].second, all_elements()[i].name);
    }
}

}  // namespace
