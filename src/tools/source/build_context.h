#pragma once
// What the parts of the builder share: the options, the image being made, the
// errors, and the readings of single tokens that every part needs.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "tools/source/builder.h"
#include "tools/source/syntax.h"

namespace kv {

using Tokens = std::vector<Token>;
// A part of a line's tokens: parsing looks into a line without copying it.
using TokenSpan = std::span<const Token>;

struct BuildContext {
    const BuildOptions& options;
    ImageModel& model;
    std::vector<SourceError>& errors;

    void error(SourcePos pos, const std::string& message) { errors.push_back({pos, message}); }
};

// How an error message names a token: "a text", "the number 12", "'+'".
std::string describe(const Token& t);

// A whole number that fits a 32-bit word (signed or unsigned), as the
// signed word that holds its bits.
std::optional<int64_t> integer_of(const Token& t);

// A text body as UTF-8 with escapes (file names, import names); an error when
// it carries a language tag.
bool decode_plain(BuildContext& c, const Token& t, std::string& out);

}  // namespace kv
