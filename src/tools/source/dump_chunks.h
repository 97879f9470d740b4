#pragma once
// The top-level lines of a dumped source that say what the conveniences
// cannot: the languages, scrambling, the header's unused word, the chunks'
// extra words, names and tails, CLASS and STRUC, the imports and the palette.
#include <string>

#include "image/program_image.h"

namespace kv {

// Those lines, each ended by a newline; the IMPORT chunk is written only when
// `explicit_imports`.
std::string chunk_lines(const ProgramImage& img, bool explicit_imports);

}  // namespace kv
