#pragma once
// The program tree as the loader leaves it for the compiler and the variable
// operations: the tree items of GLOBAL, LOCAL and PROGRAM, each with its
// derived record (ItemInfo).
#include <cstdint>
#include <string>
#include <vector>

#include "image/program_image.h"

namespace kv {

struct ItemInfo {
    int32_t parent = -1;        // in the same chunk; -1 for a top-level item
    int32_t subtree_size = 1;   // the item included; the next sibling is at index + size
    int32_t data_index = -1;    // word 4, or the first copy of a global list element
    int32_t list = -1;          // descriptor of the list whose subtree holds the item
    int32_t local_offset = -1;  // a local's distance from its table's end while its function runs
    int32_t list_number = -1;   // a local list's descriptor distance from the list table's end
    int32_t code_start = -1;    // PROGRAM top-level items: first execution item of the body
};

struct TreeChunk {
    std::vector<TreeItem> items;
    std::vector<ItemInfo> info;

    int32_t count() const { return static_cast<int32_t>(items.size()); }
    bool contains(int64_t i) const { return i >= 0 && i < count(); }
    // The first child, or -1.
    int32_t first_child(int32_t i) const {
        return items[i].has_children() && i + 1 < count() && info[i].subtree_size > 1 ? i + 1 : -1;
    }
    // The next sibling of a child of `parent`, or -1 past the parent's subtree.
    int32_t next_sibling(int32_t i, int32_t parent) const {
        int32_t next = i + info[i].subtree_size;
        int32_t end = parent < 0 ? count() : parent + info[parent].subtree_size;
        return next < end ? next : -1;
    }
};

struct ProgramTree {
    TreeChunk global;
    TreeChunk local;
    TreeChunk program;
};

ProgramTree& program_tree();

// Function IDs of the value types.
bool is_value_type(int32_t function_id);

// The text of a number literal: the digits, signs, points and exponent marks
// of the item's subtree (excluded items skipped), or the item's name text
// when they give none; "-" alone is "-1".
std::string literal_text(const TreeChunk& chunk, int32_t index);
// The literal's value by the text-to-number rule.
double literal_value(const TreeChunk& chunk, int32_t index);

}  // namespace kv
