#pragma once
// The records of `sound` and music values, their handles and value tables.
// Records from the program image point at their data in the image (read-only)
// and carry the image mark; every other record owns its data, and `owned` is
// the same bytes, writable. A writer makes the record private first
// (make_unique), which copies the image's bytes into a record of its own.
#include <cstdint>

#include "core/media_handle.h"
#include "core/value_table.h"

namespace kv {

constexpr int32_t kWaveFormatPcm = 1;
constexpr int32_t kWaveFormatHeaderBytes = 18;  // before the format's extra bytes

struct SoundRecord {
    int32_t count;
    int32_t size;         // bytes of data, the format header included
    int32_t rate;         // samples per second per channel
    int32_t format;       // wave format tag: 1 = PCM
    int32_t channels;     // 1 or 2
    int32_t bits;         // bits per sample
    int32_t header_size;  // bytes of format header at the start of data; 0 for PCM
    const uint8_t* data;  // the bytes, in the image or owned
    uint8_t* owned;       // the same bytes when the record owns them; none otherwise

    static SoundRecord* empty();
    static void destroy(SoundRecord* r);
    static SoundRecord* clone(const SoundRecord* r);
};

struct MusicRecord {
    int32_t count;
    int32_t size;
    const uint8_t* data;  // the MIDI bytes, in the image or owned
    uint8_t* owned;       // the same bytes when the record owns them; none otherwise

    static MusicRecord* empty();
    static void destroy(MusicRecord* r);
    static MusicRecord* clone(const MusicRecord* r);
};

using Sound = MediaHandle<SoundRecord>;
using Music = MediaHandle<MusicRecord>;

// A fresh sound of n bytes (below 0 becomes 0): 22050 Hz, PCM, mono, 16 bits.
Sound new_sound(int32_t n);
Music new_music(int32_t n);

// Records whose data lie in the program image.
Sound image_sound(int32_t size, int32_t rate, int32_t format, int32_t channels, int32_t bits,
                  int32_t header_size, const uint8_t* data);
Music image_music(int32_t size, const uint8_t* data);

using SoundTable = ValueTable<Sound, 1024>;
using MusicTable = ValueTable<Music, 1024>;
inline SoundTable g_sound_table;
inline MusicTable g_music_table;
inline SoundTable& sound_table() {
    return g_sound_table;
}
inline MusicTable& music_table() {
    return g_music_table;
}

}  // namespace kv
