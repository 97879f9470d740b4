/*
 * Builds, copies and frees the counted records behind sounds and music. A record made by
 * new_sound, new_music or a clone owns a heap block, and its data and owned point to the same
 * bytes. One made by image_sound or image_music borrows its bytes and leaves owned null, so
 * destroying it frees the record alone.
 */
#include "audio/audio_media.h"

#include <algorithm>
#include <cstring>

#include "process/memory.h"

namespace kv {

namespace {

// n must not be negative, as the cast would turn it into a huge size.
uint8_t* copy_bytes(const uint8_t* data, int32_t n) {
    auto* out = static_cast<uint8_t*>(memory::allocate(static_cast<size_t>(n)));
    if (n > 0) std::memcpy(out, data, static_cast<size_t>(n));
    return out;
}

}  // namespace

SoundRecord* SoundRecord::empty() {
    // Static storage, so this record must never reach destroy, which would pass it to
    // memory::free.
    static uint8_t none[1];
    static SoundRecord record{1, 0, 22050, kWaveFormatPcm, 1, 16, 0, none, none};
    return &record;
}

void SoundRecord::destroy(SoundRecord* r) {
    memory::free(r->owned);  // none for a record whose bytes lie in the image
    memory::free(r);
}

SoundRecord* SoundRecord::clone(const SoundRecord* r) {
    auto* copy = static_cast<SoundRecord*>(memory::allocate(sizeof(SoundRecord)));
    *copy = *r;
    // The whole-record copy also brought over the source's count and pointers. All three are
    // replaced, or two records would own one block.
    copy->count = 1;
    copy->owned = copy_bytes(r->data, r->size);
    copy->data = copy->owned;
    return copy;
}

Sound new_sound(int32_t n) {
    // n counts bytes: one second in the default layout takes 22050 * 2 = 44100. A negative n gives
    // an empty sound.
    n = std::max(n, 0);
    auto* r = static_cast<SoundRecord*>(memory::allocate(sizeof(SoundRecord)));
    auto* bytes = static_cast<uint8_t*>(memory::allocate(static_cast<size_t>(n)));
    *r = {1, n, 22050, kWaveFormatPcm, 1, 16, 0, bytes, bytes};
    return Sound::adopt(r);
}

Sound image_sound(int32_t size, int32_t rate, int32_t format, int32_t channels, int32_t bits,
                  int32_t header_size, const uint8_t* data) {
    auto* r = static_cast<SoundRecord*>(memory::allocate(sizeof(SoundRecord)));
    *r = {kImageMark + 1, size, rate, format, channels, bits, header_size, data, nullptr};
    return Sound::adopt(r);
}

MusicRecord* MusicRecord::empty() {
    static uint8_t none[1];
    static MusicRecord record{1, 0, none, none};
    return &record;
}

void MusicRecord::destroy(MusicRecord* r) {
    memory::free(r->owned);  // none for a record whose bytes lie in the image
    memory::free(r);
}

MusicRecord* MusicRecord::clone(const MusicRecord* r) {
    auto* copy = static_cast<MusicRecord*>(memory::allocate(sizeof(MusicRecord)));
    // Copies from data, not owned, which is null for a borrowed record.
    uint8_t* bytes = copy_bytes(r->data, r->size);
    *copy = {1, r->size, bytes, bytes};
    return copy;
}

Music new_music(int32_t n) {
    n = std::max(n, 0);
    auto* r = static_cast<MusicRecord*>(memory::allocate(sizeof(MusicRecord)));
    auto* bytes = static_cast<uint8_t*>(memory::allocate(static_cast<size_t>(n)));
    *r = {1, n, bytes, bytes};
    return Music::adopt(r);
}

Music image_music(int32_t size, const uint8_t* data) {
    // The bytes are not copied, so they must outlive the record.
    auto* r = static_cast<MusicRecord*>(memory::allocate(sizeof(MusicRecord)));
    *r = {kImageMark + 1, size, data, nullptr};
    return Music::adopt(r);
}

}  // namespace kv
