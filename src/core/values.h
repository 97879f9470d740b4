#pragma once
// The value tables of numbers and logic values and the list table. The
// tables of texts and media types live with their subsystems (text_table.h,
// graphics/media_tables.h, audio/audio_tables.h).
#include <cstdint>

#include "core/value_table.h"

namespace kv {

// The current element index, the size and the auto step of one list.
struct ListDescriptor {
    int32_t index = 0;  // 0 ... size - 1
    int32_t size = 1;   // 1 ... 1048576
    int32_t step = 0;   // added to the index after every element access; 0 = none
};

constexpr int32_t kMaxListSize = 1048576;

using NumberTable = ValueTable<double, 512>;
using LogicTable = ValueTable<uint8_t, 1024>;
using ListTable = ValueTable<ListDescriptor, 256>;

// Plain globals, constant-initialised: reaching a table costs no call.
inline NumberTable g_number_table;
inline LogicTable g_logic_table;
inline ListTable g_list_table;
inline NumberTable& number_table() {
    return g_number_table;
}
inline LogicTable& logic_table() {
    return g_logic_table;
}
inline ListTable& list_table() {
    return g_list_table;
}

// Wraps v into 0 ... size - 1 (0 for a list without elements).
inline int32_t wrap_index(int64_t v, int32_t size) {
    if (size <= 0) return 0;
    v %= size;
    return static_cast<int32_t>(v < 0 ? v + size : v);
}

// Moves a list's index by its auto step (descriptor -1: no list). A step
// that stays inside the list needs no division.
// Always inlined: it runs on every list access, and most often does nothing.
[[gnu::always_inline]] inline void apply_auto_step(int32_t descriptor) {
    if (descriptor < 0) return;
    ListDescriptor& d = list_table()[descriptor];
    if (d.step == 0) return;
    const int64_t i = int64_t{d.index} + d.step;
    d.index = i >= 0 && i < d.size ? static_cast<int32_t>(i) : wrap_index(i, d.size);
}

}  // namespace kv
