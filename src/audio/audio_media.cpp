#include "audio/audio_media.h"

#include <algorithm>
#include <cstring>

#include "process/memory.h"

namespace kv {

namespace {

uint8_t* copy_bytes(std::span<const uint8_t> bytes) {
    auto* out = static_cast<uint8_t*>(memory::allocate(bytes.size()));
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return out;
}

}  // namespace

SoundRecord* SoundRecord::empty() {
    static uint8_t none[1];
    static SoundRecord record{1, 0, 22050, kWaveFormatPcm, 1, 16, 0, none, nullptr};
    return &record;
}

void SoundRecord::destroy(SoundRecord* r) {
    memory::free(r->data);
    memory::free(r);
}

SoundRecord* SoundRecord::clone(const SoundRecord* r) {
    auto* copy = static_cast<SoundRecord*>(memory::allocate(sizeof(SoundRecord)));
    *copy = *r;
    copy->count = 1;
    copy->data = copy_bytes(r->bytes());
    copy->image_data = nullptr;
    return copy;
}

Sound new_sound(int32_t n) {
    n = std::max(n, 0);
    auto* r = static_cast<SoundRecord*>(memory::allocate(sizeof(SoundRecord)));
    *r = {1,      n,  22050, kWaveFormatPcm,
          1,      16, 0,     static_cast<uint8_t*>(memory::allocate(static_cast<size_t>(n))),
          nullptr};
    return Sound::adopt(r);
}

Sound image_sound(int32_t size, int32_t rate, int32_t format, int32_t channels, int32_t bits,
                  int32_t header_size, const uint8_t* data) {
    auto* r = static_cast<SoundRecord*>(memory::allocate(sizeof(SoundRecord)));
    *r = {kImageMark + 1, size, rate, format, channels, bits, header_size, nullptr, data};
    return Sound::adopt(r);
}

MusicRecord* MusicRecord::empty() {
    static uint8_t none[1];
    static MusicRecord record{1, 0, none, nullptr};
    return &record;
}

void MusicRecord::destroy(MusicRecord* r) {
    memory::free(r->data);
    memory::free(r);
}

MusicRecord* MusicRecord::clone(const MusicRecord* r) {
    auto* copy = static_cast<MusicRecord*>(memory::allocate(sizeof(MusicRecord)));
    *copy = {1, r->size, copy_bytes(r->bytes()), nullptr};
    return copy;
}

Music new_music(int32_t n) {
    n = std::max(n, 0);
    auto* r = static_cast<MusicRecord*>(memory::allocate(sizeof(MusicRecord)));
    *r = {1, n, static_cast<uint8_t*>(memory::allocate(static_cast<size_t>(n))), nullptr};
    return Music::adopt(r);
}

Music image_music(int32_t size, const uint8_t* data) {
    auto* r = static_cast<MusicRecord*>(memory::allocate(sizeof(MusicRecord)));
    *r = {kImageMark + 1, size, nullptr, data};
    return Music::adopt(r);
}

}  // namespace kv
