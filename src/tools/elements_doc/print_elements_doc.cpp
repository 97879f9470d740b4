// Prints docs/elements.md: the reference of every element of the language,
// made from the catalogue rows, the compile forms that the subsystems register
// at start-up, and the one-line meanings of tools/elements_doc/element_meanings.h. The page
// is generated so that it cannot drift from the catalogue; a test compares it
// with the file in docs/.
//
//   build/src/kovra_elements_doc > docs/elements.md
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "tools/elements_doc/element_meanings.h"
#include "interp/elements.h"

namespace kv {
namespace {

// Indexed by the numeric value of ResultType, so the order here must follow that enumeration. The
// words appear in the page both as kinds and inside operand descriptions such as `one number`.
constexpr std::string_view kTypeNames[kResultTypeCount] = {
    "command",    "number", "logic",  "text",  "picture",
    "background", "map",    "sprite", "sound", "music"};

std::string_view type_name(ResultType t) {
    return kTypeNames[static_cast<size_t>(t)];
}

// The pages of docs/ that explain a subsystem; empty where none does yet.
std::string_view pages_of(Subsystem s) {
    // Several pages are parted by a single space, which print_page splits on to make one link for
    // each, so a page name cannot hold a space itself. An empty result makes print_page leave out
    // the whole "Explained in" line.
    switch (s) {
        case Subsystem::kProgram:
            return "source-language.md";
        case Subsystem::kPictures:
        case Subsystem::kBackgrounds:
        case Subsystem::kDrawing:
            return "pictures.md";
        case Subsystem::kDisplay:
            return "display.md";
        case Subsystem::kSounds:
            return "sound.md";
        case Subsystem::kMusicPlayer:
            return "music.md";
        case Subsystem::kConsole:
            return "console.md";
        case Subsystem::kTexts:
            return "texts.md";
        case Subsystem::kNumbers:
        case Subsystem::kLogicFunctions:
            return "numbers.md";
        case Subsystem::kFiles:
            return "files.md";
        case Subsystem::kServices:
            return "system.md date-time.md";
        default:
            return {};
    }
}

std::string code(std::string_view name) {
    // A name with a backquote or a bar would break the table; none has one.
    return "`" + std::string(name) + "`";
}

// Whole numbers in full (16777215, not 1.67772e+07), others at their shortest.
std::string number_text(double v) {
    // The bound keeps the cast within the range of long long, and infinity, which equals its own
    // truncation, is turned away by it too. So 640.0 prints as `640`, while 0.5 goes on to
    // to_chars and prints as `0.5`.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, error == std::errc{} ? end : buffer);
}

// The parameters that hold a colour number, and how one is made up.
bool is_colour(int32_t param) {
    // Matched by ID, and asked only for parameters of type number. A colour parameter that is not
    // listed here still gets its default printed, but as a plain number without the layout.
    return param == id("graph_color") || param == id("fontcol") || param == id("fontbackcol");
}
// For example 33023 is 0 × 65536 + 128 × 256 + 255: full red, half green and no blue.
constexpr std::string_view kColourLayout = "a colour: blue × 65536 + green × 256 + red";

// The name a source writes for a parameter below `element`: without the
// element's name in front where it has it (`x` for `textout_x` below
// `textout`), as the builder reads it; otherwise the whole name.
std::string short_name(std::string_view param, std::string_view element) {
    // The size test asks for at least one character after the underscore, and it also keeps the
    // index in the next line within the name. For `if_cond` below `if`, 7 is greater than 3 and
    // the character at 2 is the underscore, so `cond` is left. `graph_color` below `textout` fails
    // the comparison and stays whole.
    if (param.size() > element.size() + 1 && param.substr(0, element.size()) == element &&
        param[element.size()] == '_')
        return std::string(param.substr(element.size() + 1));
    return std::string(param);
}

// How a parameter is written below `element`: `x=` (`textout_x`), or `graph_color=`.
std::string written_name(std::string_view param, std::string_view element) {
    // When nothing was cut off, the short and the whole name are equal, and the parenthesis that
    // would only repeat the name is dropped.
    const std::string name = short_name(param, element);
    if (name == param) return code(name + "=");
    return code(name + "=") + " (" + code(param) + ")";
}

// A parameter's default, as a user writes it.
std::string default_of(const ParamSpec& p) {
    // The callers print `commands` themselves before they get here, so the empty text for that
    // type does not reach the page. Numbers and logic values show their actual default; the other
    // types only say whether the form sets one, since such a value is not printed here.
    switch (p.type) {
        case ResultType::kCommand:
            return "";
        case ResultType::kNumber:
            if (is_colour(p.id))
                return std::string(kColourLayout) + ", default " + number_text(p.default_number);
            return "default " + number_text(p.default_number);
        case ResultType::kLogic:
            return p.default_logic ? "default true" : "default false";
        default:
            if (p.default_value) return "default set by the element";
            return std::string("default the empty ") + std::string(type_name(p.type));
    }
}

// The operands of one compile form of `element`.
std::string operands_of(const ElementForm& f, std::string_view element) {
    // Gives the text of the operands cell. For the custom shape it is empty, because such a form
    // does not describe its operands; describe() puts the result of children_of() in its place.
    switch (f.shape) {
        case FormShape::leaf:
            return "none";
        case FormShape::single:
            return "one " + std::string(type_name(f.operand));
        case FormShape::list:
            return "any number of " + std::string(type_name(f.operand)) + "s";
        case FormShape::optional:
            return "one " + std::string(type_name(f.operand)) + " or none";
        case FormShape::custom:
            return "";  // filled in from the catalogue
        case FormShape::params: {
            std::string out;
            // Parameters appear in the form's own order, joined by semicolons, for example "`x=`
            // (`textout_x`) number, default 0" where that is the default. A list without
            // parameters reads as `none`.
            for (const ParamSpec& p : f.params) {
                if (!out.empty()) out += "; ";
                out += written_name(element_name(p.id), element) + " ";
                if (p.type == ResultType::kCommand) {
                    out += "commands";
                } else {
                    out += std::string(type_name(p.type)) + ", " + default_of(p);
                }
            }
            return out.empty() ? "none" : out;
        }
    }
    return "";
}

// The ready text of two cells in an element's table row. A long dash stands where there are no
// operands to tell of, so that no cell is left blank.
struct Described {
    std::string kinds, operands;
};

// The kinds an element compiles as and its operands; where the kinds take
// different operands, each kind names its own.
// The type and default of a parameter, from the first form that names it.
std::string parameter_operand(const ElementRow& param) {
    // Rows are searched in catalogue order and, within a row, in the order of the result types;
    // the first match ends the search. A parameter shared by several operations therefore shows
    // the type and default of the first one, even where a later form gives it another default.
    for (const ElementRow& row : all_elements())
        for (int t = 0; t < kResultTypeCount; ++t) {
            const ElementForm* f = row.form(static_cast<ResultType>(t));
            if (!f || f->shape != FormShape::params) continue;
            for (const ParamSpec& p : f->params) {
                if (p.id != param.id) continue;
                if (p.type == ResultType::kCommand) return "commands";
                return std::string(type_name(p.type)) + ", " + default_of(p);
            }
        }
    // Reached when no form of the params shape lists the parameter, as can happen for one below an
    // element with a custom form.
    return "—";
}

// The parameters and branches that stand below an element with a form of its
// own (if: if_cond, then, else).
std::string children_of(const ElementRow& parent) {
    std::string out;
    for (const ElementRow& row : all_elements()) {
        // Digits are left out so that a number literal does not list each of its characters; the
        // second loop sums them up in one phrase.
        if (row.parent != parent.id || row.role == ElementRole::kDigit) continue;
        if (!out.empty()) out += ", ";
        out += row.role == ElementRole::kParameter ? written_name(row.name, parent.name)
                                                   : code(row.name);
    }
    if (!out.empty()) return out;
    // Only digits can match here, since a child in another role would have made `out` non-empty
    // and returned above. The order of the two loops matters for that reason.
    for (const ElementRow& row : all_elements())
        if (row.parent == parent.id) return "its digits, sign, point and exponent";
    if (parent.id == element::kTextConst) return "none: the text is the item's name";
    return "its own items";
}

// Fills the kinds and operands cells of one row. Parameters, branches, digits and notes are
// settled by their role alone and return early. The other roles are described by their registered
// forms and, where there are none, by why there are none. This relies on register_elements()
// having run, or each row would look as if it had no forms.
Described describe(const ElementRow& row, bool subsystem_runs) {
    switch (row.role) {
        case ElementRole::kParameter: {
            const std::string_view parent = element_name(row.parent);
            std::string kinds = "parameter of " + code(parent);
            if (const std::string name = short_name(row.name, parent); name != row.name)
                kinds += ", written " + code(name + "=");
            return {kinds, parameter_operand(row)};
        }
        case ElementRole::kBranch:
            return {"commands below " + code(element_name(row.parent)), "—"};
        case ElementRole::kDigit:
            return {"digit of " + code(element_name(row.parent)), "—"};
        case ElementRole::kNote:
            return {"note", "its text is the item's name"};
        default:
            break;
    }
    std::vector<std::pair<ResultType, std::string>> forms;
    // The forms are gathered in the order of the result types, which is then the order of the
    // kinds in the cell. The operand text is made once here and compared below.
    for (int t = 0; t < kResultTypeCount; ++t)
        if (const ElementForm* f = row.form(static_cast<ResultType>(t))) {
            std::string ops = operands_of(*f, row.name);
            // operands_of() gives an empty text for a custom form, so the children in the
            // catalogue stand in for it.
            if (f->shape == FormShape::custom) ops = children_of(row);
            forms.emplace_back(static_cast<ResultType>(t), ops);
        }
    if (forms.empty()) {
        // Asked before the roles, because without the subsystem a missing form says nothing about
        // the element itself. The answers below hold only for a subsystem that has registered.
        if (!subsystem_runs) return {"not run by this runtime yet", "—"};
        if (row.role == ElementRole::kVariable)
            return {"declares a " + std::string(type_name(row.declared)), "—"};
        if (row.role == ElementRole::kFunction) return {"user function", children_of(row)};
        if (row.role == ElementRole::kListPart) return {"part of a list declaration", "—"};
        return {"compiled by the program's structure", "—"};
    }
    Described d;
    bool same = true;
    // Builds the list of kinds and finds out in the same pass whether all the operand texts equal
    // the first one. An element with a single form is trivially the same.
    for (const auto& [type, ops] : forms) {
        if (!d.kinds.empty()) d.kinds += ", ";
        d.kinds += type_name(type);
        same = same && ops == forms.front().second;
    }
    // One shared text is printed once. Otherwise each kind is put in front of its own: a number
    // form with one operand and a text form with none give `number: one number; text: none`.
    if (same) {
        d.operands = forms.front().second;
    } else {
        for (const auto& [type, ops] : forms) {
            if (!d.operands.empty()) d.operands += "; ";
            d.operands += std::string(type_name(type)) + ": " + ops;
        }
    }
    return d;
}

// Printed as it stands, ahead of the generated tables. The IDs, names and counts in it are fixed
// text that does not follow the catalogue, so a change there has to be carried over by hand. A
// closing parenthesis directly followed by a double quote would end the raw string early.
const char* kIntroduction = R"(# Elements of the language

<!-- Generated by build/src/kovra_elements_doc from the element catalogue
     (src/core/catalogue_rows.h), the registered compile forms and
     src/tools/elements_doc/element_meanings.h. Edit those and regenerate:
     build/src/kovra_elements_doc > docs/elements.md -->

Every element of the language has a function ID, the number that tree items of a program image
carry, and a name: the lowercase identifier that the IMPORT chunk, the source language
([source-language.md](source-language.md)), `kovra dump` and these pages use. The table in
`src/core/catalogue_rows.h` is the one list of them; the subsystem that runs an element
registers its compile forms there.

## The catalogue's columns

Each row gives, beside the ID and the name:

| column | meaning |
|---|---|
| subsystem | who registers the element's compile forms (program structures, texts, numbers, files, sounds ...) |
| role | `operation` (compiles on its own), `parameter` or `branch` of its `parent` element (`if_cond` and `then` below `if`), `variable` (one of the nine value-type declarations), `list_part` (`list`, `list_size`, `list_index`, `list_auto`), `function` (declarations, definitions and calls of user functions), `digit` (a character of a number literal), `note` (`group`, `comment`) |
| parent | for parameters, branches and digits: the element they stand below (a parameter shared by several operations names the first) |
| declared | the value type that a declaration of the element stores: the nine value types, numbers for the list parts and `return_code`, a text for `command_line` |
| digit | the character a digit element stands for: `0` ... `9`, `-`, `.`, `E` |
| infix | the words written between operands: `and`, `or`, `xor`, `mod`, `power` |

Code names an element with `id("name")`, which the compiler evaluates: a misspelt name stops the
build. A subsystem registers its forms with `register_form(id("sound_play"), ResultType::kCommand,
&form)`; a second registration of the same element and result type is refused. A subsystem that
registers one element registers every operation of its rows: the catalogue test names any
operation of such a subsystem that has no form (correct the row's role or subsystem when it is
wrong, rather than leave the element out).

Conventions: names are lowercase identifiers; parameter elements carry their operation's name as
prefix (`if_cond`, `sound_play_volume`); the operators are their symbols (`+ - * / = <> >= <= > <`);
the digits of number literals are `0` ... `9`. In a source, names that are not identifiers are
written in backquotes: `` `5` ``, `` `-1` ``.

## How to read the tables

Below, the elements stand grouped by subsystem, each with:

- **kinds**: the result types the element compiles as. An element of kind `number` gives a
  number where a number is expected; of kind `command` it stands on its own in a list of commands.
  Parameters, branches and digits are not compiled alone: they name the element they stand
  below. Elements of a subsystem that this runtime does not run yet say so; their kinds are
  then unknown.
- **operands**: `none`; `one number` (the first item below it); `any number of numbers` (every
  item below it); `one number or none`; or named parameters with their type and the default
  taken when the parameter is missing or does not compile. A parameter of `commands` holds a
  list of commands. Where the kinds take different operands, each kind names its own.
  Parameters are shown as a source writes them, `name=value`: a parameter whose name begins
  with its element's name is written without it, so `textout text="Hi" x=1 y=2` sets
  `textout_text`, `textout_x` and `textout_y` (the whole name, in parentheses beside the short
  one, is what `kovra dump` and the image's IMPORT chunk use; a source may write either).
- **colours** are numbers: blue × 65536 + green × 256 + red, each part 0 … 255, so white is
  16777215, red 255, green 65280, blue 16711680 and a mid grey 8421504. `color_rgb` makes one from
  parts 0 … 1 (`color_rgb r=1 g=0.5` is orange, 33023).
- **meaning**: what the element does, in one line; its subsystem's page says more.

This page is printed from the catalogue, the compile forms that the subsystems register and the
meanings in `src/tools/elements_doc/element_meanings.h`; a test checks that it is current. After
changing any of them, regenerate it: `build/src/kovra_elements_doc > docs/elements.md`.

## Names given by Kovra

Some elements had an ID but no name; Kovra names them by the conventions above:

| IDs | names | what they are |
|---|---|---|
| 10, 27, 28 | `num_sign`, `num_point`, `num_exp` | the sign, decimal point and exponent mark among the digits of a number literal (`num`) |
| 134 ... 145 | `vk_f1` ... `vk_f12` | function keys (`vk_f1` ... `vk_f5` were named already) |
| 146 ... 171 | `vk_a` ... `vk_z` | letter keys |
| 172 ... 181 | `vk_num0` ... `vk_num9` | keypad digits |
| 182 ... 186, 188 | `vk_numpoint`, `vk_numplus`, `vk_numminus`, `vk_numtimes`, `vk_numdivide`, `vk_numlock` | keypad keys and Num Lock |
| 189 ... 198 | `vk_1` ... `vk_9`, `vk_0` | digit keys |
| 199 ... 209 | `vk_grave`, `vk_minus`, `vk_equal`, `vk_backslash`, `vk_lbracket`, `vk_rbracket`, `vk_semicolon`, `vk_quote`, `vk_comma`, `vk_period`, `vk_slash` | punctuation keys |
| 212, 213, 216 | `vk_capslock`, `vk_lwin`, `vk_apps` | Caps Lock, left Windows key, application key |
| 217 ... 220 | `vk_left`, `vk_right`, `vk_up`, `vk_down` | arrow keys |
| 227 ... 233 | `vk_print`, `vk_scroll`, `vk_pause`, `vk_shift`, `vk_ctrl`, `vk_alt`, `vk_space` | further keys |
| 350 ... 353 | `vk_rwin`, `vk_rshift`, `vk_rctrl`, `vk_ralt` | right-hand modifier keys |
| 266 ... 275 | `cell_flag1` ... `cell_flag5`, `cell2_flag1` ... `cell2_flag5` | flags of the cell of figure 0 and figure 1 (even IDs figure 0, odd IDs figure 1) |
| 717, 718 | `dialog_reserved1`, `dialog_reserved2` | reserved IDs of the dialog family; they give the empty text |

The numbers 20043, 20063, 20051, 20044, 20246, 20048, 20049, 20045, 20046 and 20047 (20000 + a
type's ID) name a user-function call in the role of an operand of that type; they are the
compiler's, never a tree item's function ID, and have no row.
)";

// Prints the introduction, one table for each subsystem and an index of all elements to stdout,
// and returns the exit status of the tool. Registration has to come first, because both the forms
// of the rows and the list of present subsystems are read afterwards.
int print_page() {
    register_elements();
    std::cout << kIntroduction;
    const auto& present = registrations().present;
    int missing = 0;
    for (int s = 0; s < kSubsystemCount; ++s) {
        const Subsystem subsystem = static_cast<Subsystem>(s);
        std::string title(subsystem_name(subsystem));
        title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
        std::cout << "\n## " << title << "\n\n";
        if (std::string_view pages = pages_of(subsystem); !pages.empty()) {
            std::cout << "Explained in ";
            // Splits at the spaces. For `system.md date-time.md` the first turn takes 0 to 9 and
            // sets `start` to 10. The second finds no space, so min() turns npos into the length
            // 22; `start` becomes 23 and the loop ends. Every page after the first gets " and " in
            // front.
            for (size_t start = 0; start < pages.size();) {
                size_t end = std::min(pages.find(' ', start), pages.size());
                const std::string_view page = pages.substr(start, end - start);
                if (start > 0) std::cout << " and ";
                std::cout << "[" << page << "](" << page << ")";
                start = end + 1;
            }
            std::cout << ".\n\n";
        }
        if (!present[static_cast<size_t>(s)])
            std::cout << "This runtime does not run these elements yet.\n\n";
        std::cout << "| ID | name | kinds | operands | meaning |\n|---|---|---|---|---|\n";
        // The whole catalogue is walked once for each subsystem, so the rows of a section keep the
        // catalogue's order even if the subsystems are mixed in it.
        for (const ElementRow& row : all_elements()) {
            if (row.subsystem != subsystem) continue;
            const Described d = describe(row, present[static_cast<size_t>(s)]);
            std::string_view meaning = element_meaning(row.id);
            if (meaning.empty()) {
                // Goes to stderr, so that the notice does not end up in the page when stdout is
                // redirected to a file. The row is still printed, with an empty meaning, and the
                // run goes on so that one run names every element that lacks one.
                std::cerr << "no meaning for element " << row.id << " " << row.name << "\n";
                ++missing;
            }
            std::cout << "| " << row.id << " | " << code(row.name) << " | " << d.kinds << " | "
                      << d.operands << " | " << meaning << " |\n";
        }
    }
    // An index by ID, for readers who meet an element by its number.
    std::cout << "\n## All elements\n\n| ID | name | subsystem |\n|---|---|---|\n";
    for (const ElementRow& row : all_elements()) {
        std::string section(subsystem_name(row.subsystem));
        // The link must match the anchor a Markdown viewer derives from the section heading:
        // lowercase, with hyphens for spaces. The capital that the heading's first letter was
        // given therefore makes no difference. The cast to unsigned char is needed because tolower
        // is undefined for negative values.
        std::string anchor = section;
        for (char& c : anchor)
            c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::cout << "| " << row.id << " | " << code(row.name) << " | [" << section << "](#"
                  << anchor << ") |\n";
    }
    // A missing meaning fails the run only here, after the full page has been printed, so a caller
    // must look at the exit status and not just at the output.
    return missing == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kv

int main() {
    return kv::print_page();
}
