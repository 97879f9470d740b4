#pragma once
// The lexical layer of the source language: lines of tokens arranged as an
// indented outline. What the tokens mean is the builder's business.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// Deepest nesting of lines (and of parentheses) that a source may use.
constexpr int kMaxSourceDepth = 1000;

struct SourcePos {
    int line = 0;
    int column = 0;
};

struct SourceError {
    SourcePos pos;
    std::string message;
};

enum class TokenKind {
    kIdent,     // name
    kNumber,    // -12.5E3 (text kept as written)
    kInteger,   // 0x1f (only in attributes)
    kBits,      // @0x7ff8000000000001: the bits of a double
    kText,      // "..." (body kept undecoded); tag:"..." sets `tag`
    kElement,   // `name`: an element by name, never a declared name
    kRawId,     // %123: an element by function ID
    kRef,       // @g12, @l3: a reference by table and index
    kOperator,  // + - * / = <> >= <= > <
    kOpenParen,
    kCloseParen,
    kOpenBrace,
    kCloseBrace,
    kBang,
    kComma,
};

struct Token {
    TokenKind kind;
    std::string text;   // name, number, text body, operator, element name
    std::string tag;    // language tag of a text variant, empty = default
    int64_t value = 0;  // kInteger, kRawId, kRef index; kBits: the bits
    char table = 0;     // kRef: 'g' or 'l'
    SourcePos pos;
    bool space_before = false;
    // kOpenParen: how many tokens further its ')' stands; 0 when it has none.
    int32_t match = 0;
};

struct SourceLine {
    SourcePos pos;
    std::vector<Token> tokens;
    std::vector<std::unique_ptr<SourceLine>> children;
};

struct SourceOutline {
    std::vector<std::unique_ptr<SourceLine>> lines;  // the top-level lines
};

// Splits `text` into an outline. Errors are appended; lines with errors are
// left out.
SourceOutline parse_outline(const std::string& text, std::vector<SourceError>& errors);

// The code points of `s` from byte 0 to `bytes` (for columns).
int column_of(const std::string& s, size_t bytes);

// True when `s` is a name of the language (letters, digits, '_', not starting
// with a digit; bytes above 127 count as letters).
bool is_identifier(const std::string& s);
// True when `s` is one of the operator symbols.
bool is_operator_symbol(const std::string& s);

}  // namespace kv
