// The interpreter's stack holds the deepest program the limits allow: the
// native stack that one nesting level and one call take is measured for each
// kind of nesting and must stay within the bounds the stack is sized by.
#include "interp/interpreter_stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/exec.h"
#include "image/loader.h"
#include "image/program_image.h"
#include "interp/compiler.h"
#include "tools/source/builder.h"

using namespace kv;

namespace {

// Builds, loads and compiles a source, runs it on the interpreter's stack and
// returns the stack it used.
size_t stack_used_by(const std::string& source) {
    BuildResult built = build_source(source, BuildOptions{});
    EXPECT_TRUE(built.ok()) << format_errors("nest.kvs", built.errors);
    static std::string bytes;
    static ProgramImage image;
    bytes = write_image(built.model);
    Result<ProgramImage> read =
        ProgramImage::read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(read.ok()) << read.error();
    reset_exec();
    unload_program();
    image = std::move(*read);
    load_program(image);
    compile_program();
    run_on_interpreter_stack(run_program);
    const size_t used = interpreter_stack_peak();
    reset_exec();
    unload_program();
    return used;
}

std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// A main function that calls f, which calls itself from inside `line` (its
// body) as often as the budget lets it; `result` declares f's output.
std::string recursion(const std::string& result, const std::string& line) {
    return "languages en\nfunction main \"Nest\"\nfunction f\ndefine main\n  oparam\n  body\n"
           "    f\ndefine f\n  oparam\n" +
           (result.empty() ? std::string() : "    " + result + "\n") + "  body\n    " + line + "\n";
}

std::string nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    return repeat(open, depth) + inner + repeat(close, depth);
}

// Structures nest by lines: each level is a structure whose branch holds the
// next; `params` are its other children (one per line, "  " for a level).
std::string nested_lines(int depth, const std::string& head, std::vector<std::string> params,
                         const std::string& branch) {
    std::string body;
    for (int i = 0; i < depth; ++i) {
        const std::string indent(4 + 4 * i, ' ');
        body += indent + head + "\n";
        for (const std::string& line : params)
            body += indent + "  " + line + "\n";
        body += indent + "  " + branch + "\n";
    }
    // x is f's own: once set, every loop of this call ends after its round.
    body += std::string(4 + 4 * depth, ' ') + "x = 1\n";
    body += std::string(4 + 4 * depth, ' ') + "f\n";
    return recursion("real x", body.substr(4));
}

struct Nesting {
    const char* kind;
    std::function<std::string(int)> source;
    int levels_per_step = 1;  // tree levels that one step of `source` nests
};

const Nesting kNestings[] = {
    {"number", [](int d) { return recursion("real r", "r = " + nested(d, "(- ", "f", ")")); }},
    {"sum", [](int d) { return recursion("real r", "r = " + nested(d, "(1 + ", "f", ")")); }},
    {"logic", [](int d) { return recursion("logic r", "r = " + nested(d, "(not ", "f", ")")); }},
    {"and", [](int d) { return recursion("logic r", "r = " + nested(d, "(and true ", "f", ")")); }},
    {"text",
     [](int d) { return recursion("text r", "r = " + nested(d, "(text_add \"a\" ", "f", ")")); }},
    {"number of text",
     [](int d) {
         return recursion("real r", "r = " + nested(d, "(text_len (text_format ", "f", "))"));
     },
     2},
    {"if", [](int d) { return nested_lines(d, "if", {}, "then"); }},
    {"else", [](int d) { return nested_lines(d, "if", {"cond = false"}, "else"); }},
    {"while", [](int d) { return nested_lines(d, "while", {"cond = x < 1"}, "while_body"); }},
    {"repeat",
     [](int d) {
         return nested_lines(d, "repeat", {"repeat_num", "  1"}, "while_body");
     }},
};

TEST(InterpreterStack, EveryKindOfNestingStaysWithinItsBound) {
    for (const Nesting& n : kNestings) {
        // Two depths apart: what the calls need besides the nesting cancels out.
        const int shallow = 10, deep = 110;
        const size_t low = stack_used_by(n.source(shallow));
        const size_t high = stack_used_by(n.source(deep));
        // A branch run last is a tail call and may take no stack at all.
        const size_t levels = static_cast<size_t>((deep - shallow) * n.levels_per_step);
        const size_t per_level = (high > low ? high - low : 0) / (levels * (kCallDepthBudget - 1));
        EXPECT_LE(per_level, kStackPerLevel) << n.kind;
    }
}

TEST(InterpreterStack, EveryKindOfCallStaysWithinItsBound) {
    for (const char* type : {"real", "logic", "text", "picture", "background", "map", "sprite",
                             "sound", "music", ""}) {
        const std::string t = type;
        const std::string call = t.empty() ? "f" : "r = f";
        const std::string source =
            "languages en\nfunction main \"Calls\"\nfunction f\n"
            "define main\n  oparam\n  body\n    f\n"
            "define f\n  oparam\n" +
            (t.empty() ? std::string() : "    " + t + " r\n") + "  body\n    " + call + "\n";
        const size_t used = stack_used_by(source);
        const size_t per_call = used / kCallDepthBudget;
        EXPECT_GT(per_call, 0u) << type;
        EXPECT_LE(per_call, kStackPerCall) << type;
    }
}

// The repeated program that overflowed the usual stack: a text function whose
// body nests 990 levels, calling itself inside them as deep as the budget goes.
TEST(InterpreterStack, TheDeepestRecursionOfTheBudgetRuns) {
    const std::string source =
        recursion("text r", "r = " + nested(990, "(text_add \"a\" ", "f", ")"));
    const size_t used = stack_used_by(source);
    EXPECT_GT(used, size_t{8} << 20);  // more than the usual stack holds
    EXPECT_LT(used, interpreter_stack_bytes() - body_reserve_bytes());
}

}  // namespace
