#pragma once
// Tree chunks for tests, written as nested nodes: the child and next-sibling
// flags come from the nesting, as in a real image.
#include <string>
#include <vector>

#include "image/image_assembler.h"

namespace kv::test {

struct Node {
    explicit Node(int32_t function_id, int32_t chunk = -1, int32_t data = -1)
        : id(function_id), data_chunk(chunk), data_index(data) {}

    int32_t id = 0;
    int32_t data_chunk = -1;
    int32_t data_index = -1;
    int32_t name = -1;
    int32_t table = kTableImport;
    int32_t index = 0;
    int32_t extra_flags = 0;  // for example kExcludedA
    std::vector<Node> children;
};

inline void put_nodes(ChunkData& chunk, const std::vector<Node>& siblings) {
    for (size_t i = 0; i < siblings.size(); ++i) {
        const Node& n = siblings[i];
        int32_t flags = n.extra_flags | (n.children.empty() ? 0 : kHasChildren) |
                        (i + 1 < siblings.size() ? kHasNextSibling : 0);
        put_tree_item(chunk.bytes,
                      {flags, n.table, n.index, n.data_chunk, n.data_index, -1, n.name, n.id});
        ++chunk.count;
        put_nodes(chunk, n.children);
    }
}

}  // namespace kv::test
