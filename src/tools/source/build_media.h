#pragma once
// Media values of a source: pictures, backgrounds and sprites from PNG or BMP
// files, sounds from WAV files, music from MIDI files, records as a chunk
// stores them (raw "file"), and maps of picture cells.
#include <cstddef>
#include <string>
#include <vector>

#include "tools/source/build_context.h"

namespace kv {

// Appends the value written as `v` to media chunk `chunk` (picture,
// background, sprite, sound, music); its index, or -1 after an error.
int build_media(BuildContext& c, int chunk, TokenSpan v, SourcePos pos);

// A map cell given by the name of a global picture: the builder puts in the
// picture's index once the globals are declared.
struct NamedCell {
    std::string label;
    size_t map;
    size_t cell;
    SourcePos pos;
};
// Appends a map (width, height, then a picture per cell); its index, or -1.
int build_map(BuildContext& c, TokenSpan v, SourcePos pos, std::vector<NamedCell>& named_cells);

// The number of values in a media chunk of the image being made.
int media_count(const ImageModel& model, int chunk);

}  // namespace kv
