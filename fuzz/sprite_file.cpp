// Fuzzes the sprite file reader with damaged and made-up files. A sprite it
// accepts must stop inside the file, keep its counts within the reader's
// limits and hold only palette indexes 0 ... 223, and it must survive being
// written as a sprite file and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/palette.h"
#include "graphics/sprite_file.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}

bool same_looks(const kv::SpriteRecord* a, const kv::SpriteRecord* b) {
    if (a->phases != b->phases || a->directions != b->directions ||
        a->rest_phases != b->rest_phases || a->delay != b->delay || a->level != b->level ||
        std::memcmp(&a->step, &b->step, sizeof a->step) != 0)
        return false;
    for (int32_t i = 0; i < a->phases * a->directions; ++i) {
        const kv::Background &pa = a->pictures[i], &pb = b->pictures[i];
        if (pa->width != pb->width || pa->height != pb->height ||
            std::memcmp(pa->data, pb->data, static_cast<size_t>(pa->pixel_count())) != 0)
            return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kv::ensure_palette_tables();
    // The file in a buffer of its own exact size, so that reading past it is caught.
    auto file = std::make_unique<uint8_t[]>(size);
    if (size) std::memcpy(file.get(), data, size);
    kv::MemoryPictureSource source({file.get(), size});
    const kv::Result<kv::SpriteLooks> looks = kv::read_sprite(source);
    if (!looks) return 0;
    check(source.position() > 0 && static_cast<uint64_t>(source.position()) <= size);
    const kv::SpriteRecord* r = looks->get();
    check(r->phases >= 1 && r->phases <= 2048 && r->directions >= 1 && r->directions <= 1024);
    check(r->rest_phases >= 1 && r->rest_phases <= r->phases);
    for (int32_t i = 0; i < r->phases * r->directions; ++i) {
        const kv::Background& b = r->pictures[i];
        check(b->width == r->pictures[0]->width && b->height == r->pictures[0]->height);
        for (int32_t p = 0; p < b->pixel_count(); ++p)
            check(b->data[p] < kv::kUsedPaletteSize);
    }

    const std::vector<uint8_t> again = kv::encode_sprite_file(*looks);
    check(!again.empty());
    const kv::Result<kv::SpriteLooks> back = kv::decode_sprite_file(again);
    check(back && same_looks(r, back->get()));
    return 0;
}
