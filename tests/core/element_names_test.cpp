// Every element that the sources register or name as a parameter is written by
// its name (`id("text_left")`), never by its bare function ID: a number says
// nothing to a reader and goes wrong silently when it is mistyped, while a
// misspelt name stops the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The text from `open` (an opening parenthesis or brace) to its partner,
// exclusive; empty when unbalanced.
std::string enclosed(const std::string& text, size_t open) {
    const char o = text[open], c = o == '(' ? ')' : '}';
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == o) ++depth;
        if (text[i] == c && --depth == 0) return text.substr(open + 1, i - open - 1);
    }
    return {};
}

// The first comma-separated part of `list` at nesting depth 0.
std::string first_part(const std::string& list) {
    int depth = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const char ch = list[i];
        if (ch == '(' || ch == '{' || ch == '[') ++depth;
        if (ch == ')' || ch == '}' || ch == ']') --depth;
        if (ch == ',' && depth == 0) return list.substr(0, i);
    }
    return list;
}

// True when `text`, outside its string literals, holds an integer literal.
bool has_number(const std::string& text) {
    static const std::regex literal(R"("([^"\\]|\\.)*")");
    static const std::regex number(R"((^|[^\w])\d+)");
    return std::regex_search(std::regex_replace(text, literal, "\"\""), number);
}

// The element IDs written as numbers in `text`: the first argument of each
// register_form call and the first field of each row of a ParamSpec table.
// `calls` and `rows` count what was looked at.
std::vector<std::string> bare_ids(const std::string& text, int& calls, int& rows) {
    std::vector<std::string> found;
    for (size_t at = 0; (at = text.find("register_form(", at)) != std::string::npos; ++at) {
        const std::string id = first_part(enclosed(text, at + 13));
        ++calls;
        if (has_number(id)) found.push_back("register_form(" + id);
    }
    static const std::regex table(R"(ParamSpec\s+\w+(\[\])?\s*=\s*\{)");
    for (std::sregex_iterator m(text.begin(), text.end(), table), end; m != end; ++m) {
        const size_t open = static_cast<size_t>(m->position() + m->length() - 1);
        // One ParamSpec is a table of one row.
        const std::string body =
            (*m)[1].matched ? enclosed(text, open) : "{" + enclosed(text, open) + "}";
        for (size_t row = body.find('{'); row != std::string::npos;
             row = body.find('{', row + 1 + enclosed(body, row).size())) {
            const std::string id = first_part(enclosed(body, row));
            ++rows;
            if (has_number(id)) found.push_back("ParamSpec {" + id);
        }
    }
    return found;
}

TEST(ElementNames, TheCheckFindsBareIdsAndPassesNames) {
    struct Case {
        const char* text;
        size_t bare;
    } cases[] = {
        {"register_form(474, kText, &f);", 1},
        {"register_form(495 + i, kNumber, &parts[i]);", 1},
        {"register_form(id(\"file_text0\"), kText, &f);", 0},
        {"register_form(kPartIds[i], kNumber, &parts[i]);", 0},
        {"register_form(id(\"-1\"), kNumber, &minus_one);", 0},
        {"bool register_form(int32_t id, ResultType type, const ElementForm* form);", 0},
        {"constexpr ParamSpec kP[] = {{278, kN, 1}, {id(\"text_input\"), kT}};", 1},
        {"constexpr ParamSpec kP[] = {{id(\"a_b2\"), kN, 1601}, {kInput, kT, 0, true}};", 0},
        {"constexpr ParamSpec kP[] = {\n    {3, kL, 0, true}, {4, kC}, {5, kC}};", 3},
        {"constexpr ParamSpec kColour = {303, kN, kWhite};", 1},
        {"constexpr ParamSpec kWidth = {id(\"graph_width\"), kN, 1};", 0},
    };
    for (const Case& c : cases) {
        int calls = 0, rows = 0;
        EXPECT_EQ(bare_ids(c.text, calls, rows).size(), c.bare) << c.text;
    }
}

TEST(ElementNames, EveryRegistrationAndParameterTableNamesItsElements) {
    int calls = 0, rows = 0;
    std::vector<std::string> found;
    const std::filesystem::path src = KOVRA_SOURCE_DIR "/src";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& f : bare_ids(text.str(), calls, rows))
            found.push_back(std::filesystem::relative(entry.path(), src).string() + ": " + f);
    }
    // The scan saw the registrations and tables (a moved source folder would
    // otherwise pass silently).
    EXPECT_GT(calls, 150);
    EXPECT_GT(rows, 30);
    for (const std::string& f : found)
        ADD_FAILURE() << f << " (write the element as id(\"name\"))";
}

}  // namespace
