#pragma once
// The entries of the two codec modules: kovra-mp3.so (libmpg123) and
// kovra-wav-codecs.so (libsndfile: the ADPCM kinds, A-law, mu-law, GSM 6.10
// and float data). The executable reaches them through sound_codecs.h, which
// loads a module when the first sound of its kind is decoded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/codecs/sound_codecs.h"

namespace kv {

// Changed whenever a module table or the types it passes change.
constexpr uint32_t kCodecModuleVersion = 1;

// A decoded sound never grows past what a sound record can hold.
constexpr size_t kMostSamples = INT32_MAX / 2;

struct Mp3Module {
    // Appends the samples of a whole stream in `target` (its own rate and
    // channels); false on a decoding error, with the samples before it kept.
    bool (*decode)(std::span<const uint8_t> stream, const PcmFormat& target,
                   std::vector<int16_t>& out);
    // Null when the decoder cannot be made.
    std::unique_ptr<StreamDecoder> (*open_stream)(const PcmFormat& format);
};

struct WavCodecModule {
    // Appends the samples of the stored header's stream in `target`.
    bool (*decode)(std::span<const uint8_t> header, std::span<const uint8_t> stream,
                   const PcmFormat& target, std::vector<int16_t>& out);
    // Decodes whole units of `unit` bytes (the block align) as they arrive.
    std::unique_ptr<StreamDecoder> (*open_stream)(std::span<const uint8_t> header,
                                                  const PcmFormat& format, size_t unit);
};

}  // namespace kv

// Null when the module was built for another interface version.
extern "C" const kv::Mp3Module* kovra_mp3_module(uint32_t version);
extern "C" const kv::WavCodecModule* kovra_wav_codecs_module(uint32_t version);
