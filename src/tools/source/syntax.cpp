#include "tools/source/syntax.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tools/source/literals.h"

namespace kv {

namespace {

// Bytes from 0x80 on count as letters, which lets UTF-8 names through whole. The unsigned
// parameter matters: isalpha is undefined for negative values.
bool ident_start(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool ident_char(unsigned char c) {
    return ident_start(c) || std::isdigit(c);
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}

class LineLexer {
  public:
    LineLexer(const std::string& text, int line, std::vector<SourceError>& errors)
        : s_(text), line_(line), errors_(errors) {}

    // Returns false after reporting an error.
    bool run(size_t start, std::vector<Token>& out) {
        // Each branch below must move i past what it took. Their order matters where forms begin
        // alike, as with 0x1f and 0.
        size_t i = start;
        while (i < s_.size()) {
            const char c = s_[i];
            if (c == ' ') {
                ++i;
                space_ = true;
                continue;
            }
            if (c == '\t') return fail(i, "a tab character, expected spaces");
            // Reached only between tokens, so a # inside a quoted text does not start a comment.
            if (c == '#') break;
            // Drops the carriage return of a CRLF line end; elsewhere in the line it is an error.
            if (c == '\r' && i + 1 == s_.size()) break;
            Token t;
            t.pos = {line_, column_at(i) + 1};
            t.space_before = space_ || out.empty();
            space_ = false;
            // Tells a minus sign from subtraction: "a-1" gives a, - and 1, while "a -1" gives a
            // and the number -1.
            const bool after_atom = !out.empty() && !t.space_before && ends_atom(out.back());
            if (c == '"') {
                t.kind = TokenKind::kText;
                // The body stays escaped in the token; this step only finds its end and checks its
                // escapes.
                if (!lex_text(i, t.text)) return false;
            } else if (c == '`') {
                size_t end = s_.find('`', i + 1);
                if (end == std::string::npos || end == i + 1)
                    return fail(i, "an unclosed element name, expected `name`");
                t.kind = TokenKind::kElement;
                t.text = s_.substr(i + 1, end - i - 1);
                i = end + 1;
            } else if (c == '@' || c == '%') {
                if (!lex_raw(i, t)) return false;
            } else if (c == '0' && i + 1 < s_.size() && (s_[i + 1] == 'x' || s_[i + 1] == 'X')) {
                // Tried before plain numbers, where number_length would take just the 0 and leave
                // the x behind as a stray letter.
                size_t j = i + 2;
                while (j < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[j])))
                    ++j;
                if (j == i + 2)
                    return fail(i, "a hexadecimal number without digits, expected 0x1f");
                t.kind = TokenKind::kInteger;
                t.text = s_.substr(i, j - i);
                t.value = static_cast<int64_t>(std::strtoull(t.text.c_str() + 2, nullptr, 16));
                i = j;
            } else if (size_t n = number_length(s_, i); n && (c != '-' || !after_atom)) {
                t.kind = TokenKind::kNumber;
                t.text = s_.substr(i, n);
                i += n;
                // Also catches an unfinished exponent: of "2e", only the 2 belongs to the number.
                if (i < s_.size() && ident_char(static_cast<unsigned char>(s_[i])))
                    return fail(i,
                                "a letter right after a number, expected a space or an operator");
            } else if (ident_start(static_cast<unsigned char>(c))) {
                size_t j = i;
                while (j < s_.size() && ident_char(static_cast<unsigned char>(s_[j])))
                    ++j;
                t.text = s_.substr(i, j - i);
                // A text variant: tag:"..." or tag.2:"..."
                size_t k = j;
                // Looks ahead with k only. Unless :" follows, the suffix is not consumed and the
                // name ends at j.
                if (k + 1 < s_.size() && s_[k] == '.' && digit(s_[k + 1])) {
                    ++k;
                    while (k < s_.size() && digit(s_[k]))
                        ++k;
                }
                if (k + 1 < s_.size() && s_[k] == ':' && s_[k + 1] == '"') {
                    t.kind = TokenKind::kText;
                    // The tag keeps its suffix, as in "en.2".
                    t.tag = s_.substr(i, k - i);
                    // lex_text expects i on the opening quote, which is one past the colon.
                    i = k + 1;
                    if (!lex_text(i, t.text)) return false;
                } else {
                    t.kind = TokenKind::kIdent;
                    i = j;
                }
            } else if (std::strchr("+-*/=<>", c)) {
                t.kind = TokenKind::kOperator;
                size_t n = 1;
                // Two-character operators are tried first, or ">=" would become ">" and "=".
                if (i + 1 < s_.size()) {
                    const std::string two = s_.substr(i, 2);
                    if (two == "<>" || two == ">=" || two == "<=") n = 2;
                }
                t.text = s_.substr(i, n);
                i += n;
            } else if (c == '(' || c == ')' || c == '{' || c == '}' || c == '!' || c == ',') {
                t.kind = c == '('   ? TokenKind::kOpenParen
                         : c == ')' ? TokenKind::kCloseParen
                         : c == '{' ? TokenKind::kOpenBrace
                         : c == '}' ? TokenKind::kCloseBrace
                         : c == '!' ? TokenKind::kBang
                                    : TokenKind::kComma;
                t.text = std::string(1, c);
                ++i;
            } else {
                // Bytes from 0x80 on were taken as names above, so the single byte shown is a
                // whole ASCII character, not a piece of one.
                std::string shown = (static_cast<unsigned char>(c) < 0x20)
                                        ? "a control character"
                                        : "'" + std::string(1, c) + "'";
                return fail(i, shown + " here, expected a name, a number, a text or an operator");
            }
            out.push_back(std::move(t));
        }
        // Done once the line is complete, so pairs are found within a line only; a failed line
        // returns before this.
        match_parentheses(out);
        return true;
    }

  private:
    // Columns of a line's tokens, counted on from the last one: one pass over
    // the line however many tokens it holds.
    int column_at(size_t bytes) {
        // The running count only goes forward, so an earlier position starts it again from zero.
        if (bytes < counted_bytes_) counted_bytes_ = 0, counted_column_ = 0;
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter takes one
        // column. The result starts at 0; callers add 1.
        for (; counted_bytes_ < bytes && counted_bytes_ < s_.size(); ++counted_bytes_)
            if ((static_cast<unsigned char>(s_[counted_bytes_]) & 0xc0) != 0x80) ++counted_column_;
        return counted_column_;
    }

    // Gives each '(' the distance to its ')'.
    static void match_parentheses(std::vector<Token>& tokens) {
        // A stack of open positions pairs the innermost first. In f(a(b)) the tokens are numbered
        // 0 to 6: the parenthesis at 3 gets 2 and the one at 1 gets 5. Unpaired ones keep their
        // default `match`, and no error is raised here.
        std::vector<size_t> open;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind == TokenKind::kOpenParen) {
                open.push_back(i);
            } else if (tokens[i].kind == TokenKind::kCloseParen && !open.empty()) {
                tokens[open.back()].match = static_cast<int32_t>(i - open.back());
                open.pop_back();
            }
        }
    }

    // Tokens that can end an operand; a minus directly after one is an operator.
    static bool ends_atom(const Token& t) {
        switch (t.kind) {
            case TokenKind::kIdent:
            case TokenKind::kNumber:
            case TokenKind::kInteger:
            case TokenKind::kText:
            case TokenKind::kElement:
            case TokenKind::kRawId:
            case TokenKind::kRef:
            case TokenKind::kBits:
            case TokenKind::kCloseParen:
            case TokenKind::kCloseBrace:
                return true;
            default:
                return false;
        }
    }

    bool lex_text(size_t& i, std::string& body) {
        size_t j = i + 1;
        while (j < s_.size() && s_[j] != '"') {
            if (s_[j] == '\\') {
                const Result<size_t> n = escape_length(s_, j);
                if (!n) return fail(j, n.error());
                j += *n;
                continue;
            }
            ++j;
        }
        if (j >= s_.size()) return fail(i, "an unclosed text, expected a closing \"");
        body = s_.substr(i + 1, j - i - 1);
        i = j + 1;
        return true;
    }

    // Reads three forms: @0x with number bits, @g or @l with an index, and % with a function ID.
    // As in lex_text, i moves only on success.
    bool lex_raw(size_t& i, Token& t) {
        const char c = s_[i];
        size_t j = i + 1;
        if (c == '@' && j + 1 < s_.size() && s_[j] == '0' &&
            (s_[j + 1] == 'x' || s_[j + 1] == 'X')) {
            size_t k = j + 2;
            while (k < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[k])))
                ++k;
            // Sixteen digits fill 64 bits, so a longer run could not be held in the value.
            if (k == j + 2 || k - j - 2 > 16)
                return fail(i, "bad number bits, expected @0x and up to 16 digits");
            t.kind = TokenKind::kBits;
            t.text = s_.substr(i, k - i);
            t.value = static_cast<int64_t>(std::strtoull(s_.c_str() + j + 2, nullptr, 16));
            i = k;
            return true;
        }
        if (c == '@') {
            if (j >= s_.size() || (s_[j] != 'g' && s_[j] != 'l'))
                return fail(i, "a bad reference, expected @g12 (global item) or @l12 (local item)");
            t.table = s_[j];
            ++j;
        }
        const bool minus = j < s_.size() && s_[j] == '-';
        if (minus) ++j;
        size_t k = j;
        while (k < s_.size() && digit(s_[k]))
            ++k;
        // At most ten digits, so the 64-bit value is exact when the 32-bit range is checked below.
        if (k == j || k - j > 10)
            return fail(i, c == '@' ? "a reference without an index, expected @g12 or @l12"
                                    : "a function ID without digits, expected %123");
        t.kind = c == '@' ? TokenKind::kRef : TokenKind::kRawId;
        t.value = std::strtoll(s_.c_str() + j, nullptr, 10);
        // The sign is applied before the range check, because -2147483648 is valid while
        // 2147483648 is not.
        if (minus) t.value = -t.value;
        if (t.value > INT32_MAX || t.value < INT32_MIN)
            return fail(j, "a number outside 32 bits, expected -2147483648 ... 2147483647");
        t.text = s_.substr(i, k - i);
        i = k;
        return true;
    }

    // Returns false in every case, so a caller can report and give up in one statement.
    bool fail(size_t at, const std::string& what) {
        errors_.push_back({{line_, column_at(at) + 1}, what});
        return false;
    }

    const std::string& s_;
    int line_;
    std::vector<SourceError>& errors_;
    // True at first, so a line's first token counts as having space before it.
    bool space_ = true;
    size_t counted_bytes_ = 0;
    int counted_column_ = 0;
};

}  // namespace

// Counts characters by the same rule as LineLexer::column_at, but from the start on each call. The
// result is 0-based and stops at the end of s.
int column_of(const std::string& s, size_t bytes) {
    int n = 0;
    for (size_t i = 0; i < bytes && i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) ++n;
    return n;
}

// Uses the lexer's own character tests, so the two agree on what a name is.
bool is_identifier(const std::string& s) {
    if (s.empty() || !ident_start(static_cast<unsigned char>(s[0]))) return false;
    for (unsigned char c : s)
        if (!ident_char(c)) return false;
    return true;
}

// The same ten symbols that LineLexer emits as kOperator; a change to one needs the other.
bool is_operator_symbol(const std::string& s) {
    for (const char* op : {"+", "-", "*", "/", "=", "<>", ">=", "<=", ">", "<"})
        if (s == op) return true;
    return false;
}

namespace {

// A line that may still get children. The pointer does not own: the node belongs to the outline or
// its parent, and stays in place when its unique_ptr is moved.
struct Open {
    int indent;
    SourceLine* line;
};

// The indentations that a line going back could take: those of the open
// lines, "0, 2 or 4".
std::string matching_indents(const std::vector<Open>& stack) {
    std::string out;
    for (size_t i = 0; i < stack.size(); ++i) {
        if (i > 0) out += i + 1 == stack.size() ? " or " : ", ";
        out += std::to_string(stack[i].indent);
    }
    return out;
}

}  // namespace

// The stack holds the path from a top line down to the latest one, with indentations strictly
// increasing. A new line first closes those it cannot be a child of; whatever is then on top is
// its parent.
SourceOutline parse_outline(const std::string& text, std::vector<SourceError>& errors) {
    SourceOutline outline;
    std::vector<Open> stack;  // the lines that later lines may be children of
    size_t start = 0;
    int line_no = 0;
    // Skips a UTF-8 byte order mark, which would otherwise be lexed as part of a name.
    if (text.compare(0, 3, "\xef\xbb\xbf") == 0) start = 3;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        ++line_no;
        start = end + 1;
        // Must come before lexing: strchr also matches the terminating zero of its list, so a NUL
        // byte would pass as an operator.
        if (line.find('\0') != std::string::npos) {
            errors.push_back({{line_no, 1}, "a NUL byte in the source, expected text"});
            if (end == text.size()) break;
            continue;
        }
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ')
            ++indent;
        auto node = std::make_unique<SourceLine>();
        node->pos = {line_no, static_cast<int>(indent) + 1};
        LineLexer lexer(line, line_no, errors);
        const bool ok = lexer.run(indent, node->tokens);
        // Blank lines, comment lines and failed lines leave the stack alone, so their indentation
        // does not affect the nesting.
        if (ok && !node->tokens.empty()) {
            const int level = static_cast<int>(indent);
            // Closes siblings as well as deeper lines: with 0, 2 and 4 open, a line at 2 closes 4
            // and 2 and becomes a child of 0.
            while (!stack.empty() && stack.back().indent >= level) {
                if (stack.back().indent > level &&
                    (stack.size() == 1 || stack[stack.size() - 2].indent < level)) {
                    // With 0 and 4 open, a line at 2 falls between them and is reported. The
                    // message is built before the pop, so that it still offers "0 or 4"; the line
                    // itself is kept, under 0.
                    errors.push_back({node->pos, "an indentation of " + std::to_string(level) +
                                                     " spaces that matches no line above, "
                                                     "expected " +
                                                     matching_indents(stack) + " spaces"});
                }
                stack.pop_back();
            }
            // Taken now, because node is empty once it has been moved into the tree.
            SourceLine* raw = node.get();
            // A line too deep is dropped and not put on the stack, so deeper lines under it meet
            // the same limit.
            if (stack.size() >= static_cast<size_t>(kMaxSourceDepth)) {
                errors.push_back({node->pos, "lines nested too deeply, expected at most " +
                                                 std::to_string(kMaxSourceDepth) + " levels"});
                if (end == text.size()) break;
                continue;
            }
            if (stack.empty()) {
                // Checked for the first top line only; later ones are compared with the open lines
                // in the loop above.
                if (level != 0 && outline.lines.empty())
                    errors.push_back(
                        {node->pos, "an indented first line, expected it at column 1"});
                outline.lines.push_back(std::move(node));
            } else {
                stack.back().line->children.push_back(std::move(node));
            }
            stack.push_back({level, raw});
        }
        if (end == text.size()) break;
    }
    return outline;
}

}  // namespace kv
