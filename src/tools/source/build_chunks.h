#pragma once
// The top-level lines of a source that set the image's chunks directly:
// scrambled, header, imports, chunk and palette.
#include <cstdint>
#include <optional>

#include "tools/source/build_context.h"

namespace kv {

struct ChunkCounts {
    bool no_blocks = false;              // languages none: texts without blocks
    std::optional<uint32_t> text_count;  // chunk TEXT count=N
};

// Applies one such line (other lines are left alone).
void build_directive(BuildContext& c, const SourceLine& line, ChunkCounts& counts);

}  // namespace kv
