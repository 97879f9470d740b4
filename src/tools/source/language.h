#pragma once
// Facts of the source language that the builder and the dumper share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "image/image_writer.h"

namespace kv {

// Language tags: the two-letter code of each row of the language table
// ("en", "cs" ...), or "langN" for any language id N.
std::string language_tag(uint32_t language_id);
std::optional<uint32_t> parse_language_tag(std::string_view tag);

// The chunk that holds the data of an element declared in GLOBAL or LOCAL
// (its initial value or its definition), -1 when it has none.
int declared_data_chunk(int32_t function_id, TreeKind tree);

// Names with a meaning of their own at the top of a source.
bool is_top_keyword(std::string_view word);

// The file name extension of media constants (".png" ...), by data chunk.
const char* media_extension(int chunk);

// The source-language name of each value chunk in pools ("real", "text" ...).
const char* pool_name(int chunk);
int pool_chunk(std::string_view name);  // -1 when not a pool name

}  // namespace kv
