/*
 * Extracts one word from a command line and converts a number to a return code, keeping no state
 * between calls.
 */
#include "library/command_line.h"

#include <cmath>

#include "library/integer_operand.h"

namespace kv {

namespace {

bool separator(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

}  // namespace

std::string command_par(std::string_view line, double n) {
    int32_t wanted = integer_operand(n);
    if (wanted < 0) return {};
    size_t i = 0;
    for (int32_t word = 0;; ++word) {
        while (i < line.size() && separator(line[i]))
            ++i;
        if (i == line.size()) return {};
        size_t start = i;
        bool quoted = false;
        // Quotes toggle the state anywhere in a word, so a"b c"d is one word and comes out as ab
        // cd.
        while (i < line.size() && (quoted || !separator(line[i]))) {
            if (line[i] == '"') quoted = !quoted;
            ++i;
        }
        if (word < wanted) continue;
        std::string out;
        for (size_t k = start; k < i; ++k) {
            if (line[k] != '"') {
                out += line[k];
            } else if (k + 1 < i && line[k + 1] == '"') {
                out += '"';
                ++k;
            }
        }
        return out;
    }
}

uint32_t return_code_of(double value) {
    double n = std::trunc(value + 0.5);
    // Written as a negation so that a NaN also gives 0 and never reaches the integer conversion. A
    // value of 2.5 gives 3.
    if (!(n > 0)) return 0;
    if (n >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(n);
}

}  // namespace kv
