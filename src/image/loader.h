#pragma once
// Loading the program image into the runtime: every constant into the value
// table of its type, a media record for every picture, map, background,
// sprite, sound and music (their data stay in the image), the texts of the
// chosen language, the global lists expanded, and the derived record of every
// tree item.
#include <cstdint>
#include <vector>

#include "library/text.h"

#include "image/program_image.h"
#include "image/program_tree.h"

namespace kv {

// Loads `image` (which stays mapped for the whole run).
void load_program(const ProgramImage& image);

// Empties every value table, the list table and the tree (shutdown, tests).
void unload_program();

// Picks text i of the TEXT chunk in the current language (with the fallbacks:
// the fallback language, English, then every language in table order) as a
// new text constant numbered i, for every i: into `out`, or appended to the
// text table. A change of language picks them again.
void pick_text_constants(const ProgramImage& image, std::vector<TextHandle>& out);
void pick_texts(const ProgramImage& image);

// The language block of each language table row, or -1 (set by loading).
int32_t language_block(int row);

// The tree steps, exposed for tests: structure, lists, local offsets, sprite
// properties.
void derive_structure(TreeChunk& chunk);
void set_up_lists(TreeChunk& chunk, bool copy_values);
void set_local_offsets(TreeChunk& chunk);
void share_sprite_properties(TreeChunk& chunk);

}  // namespace kv
