#pragma once
// WAV files (RIFF "WAVE"): the format chunk and the data chunk. Other chunks
// are skipped; the first format and data chunks count.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kv {

inline constexpr uint16_t kWavePcm = 1;

// The wave format descriptor, as the format chunk (and a sound record of a
// compressed format) stores it: 16 bytes for PCM, else 18 and the extra bytes
// their count announces.
struct WaveFormat {
    uint16_t tag = kWavePcm;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint32_t byte_rate = 0;
    uint16_t block_align = 0;
    uint16_t bits = 16;
    std::string extra;  // the compressed format's own bytes

    // The plain PCM format with its byte rate and block alignment.
    static WaveFormat pcm(uint32_t rate, uint16_t channels, uint16_t bits);
};

// Reads a descriptor: at least 16 bytes; a shorter count of extra bytes than
// the descriptor has is its length (some files pad the chunk), a longer one
// is an error.
Result<WaveFormat> read_wave_format(std::string_view bytes);
std::string wave_format_bytes(const WaveFormat& format);

struct WavSound {
    WaveFormat format;
    std::string data;  // the data chunk's bytes
};

Result<WavSound> read_wav(std::string_view bytes);
std::string write_wav(const WavSound& sound);

}  // namespace kv
