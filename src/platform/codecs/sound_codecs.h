#pragma once
// The codecs that turn compressed wave data into 16-bit PCM: MPEG layer 3
// through libmpg123, and the ADPCM kinds, A-law, mu-law, GSM 6.10 and float
// WAV data through libsndfile. A compressed sound is described as the runtime
// stores it: its wave format header (tag, channels, rate, average bytes per
// second, block align, bits, extra-bytes count and extra bytes) and the
// compressed stream behind it.
//
// Two uses: a whole sound converted at once (sound_pcm and the conversions),
// and a stream decoded piece by piece as the wave device receives it (direct
// playback).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kv {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatMpegLayer3 = 85;

struct PcmFormat {
    int32_t rate = 22050;
    int32_t channels = 2;
    int32_t bits = 16;
};

// The fields of a stored wave format header (at least 16 bytes; shorter
// headers give false).
struct WaveFormatHeader {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t bytes_per_second = 0;
    uint16_t block_align = 0;
    uint16_t bits = 0;
};
bool read_format_header(std::span<const uint8_t> header, WaveFormatHeader& out);

// The PCM format a codec decodes this format to (its own channels and rate,
// 16 bits); false when no codec here decodes it.
bool suggest_pcm_format(std::span<const uint8_t> header, PcmFormat& out);

// Decodes a whole compressed stream to interleaved 16-bit samples in the
// `target` format (which must be the suggested one). False when no codec
// takes the format or the stream fails to decode; `out` is then empty.
bool decode_sound(std::span<const uint8_t> header, std::span<const uint8_t> stream,
                  const PcmFormat& target, std::vector<int16_t>& out);

// A stream decoded as its bytes arrive. feed() appends the samples that the
// bytes complete to `out` (interleaved, 16-bit, in format()); bytes of an
// unfinished frame or block wait for the next feed.
class StreamDecoder {
  public:
    virtual ~StreamDecoder() = default;
    virtual void feed(std::span<const uint8_t> bytes, std::vector<int16_t>& out) = 0;
    // Forgets the bytes waiting: the next feed starts a fresh stream position.
    virtual void restart() = 0;
    const PcmFormat& format() const { return format_; }

  protected:
    PcmFormat format_;
};

// Null when no codec here decodes the format.
std::unique_ptr<StreamDecoder> open_stream_decoder(std::span<const uint8_t> header);

}  // namespace kv
