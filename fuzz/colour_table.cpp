// The packed colour-table stream: unpacking any bytes stays inside its input
// and output. The first byte picks a small output size, so that copies which
// run past the output's end are reached too; the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/palette.h"
#include "graphics/table_packing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t out_size = data[0] == 0 ? kv::kColourLookupSize : data[0] * 37u;
    std::vector<uint8_t> out(out_size);
    const kv::UnpackResult r = kv::unpack_table({data + 1, size - 1}, out);
    if (r.written > out.size()) __builtin_trap();
    return 0;
}
