// Compressed WAV data through libsndfile: the stored header and stream are
// handed to it as a WAV file in memory. This is the module kovra-wav-codecs.so.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bytes.h"
#include "platform/codecs/codec_modules.h"

namespace kv {

namespace {

// A WAV file in memory whose format chunk is the stored header.
std::vector<uint8_t> wav_image(std::span<const uint8_t> header, std::span<const uint8_t> stream) {
    std::vector<uint8_t> out;
    out.reserve(header.size() + stream.size() + 46);
    const size_t fmt = header.size() + (header.size() & 1);
    const size_t data = stream.size() + (stream.size() & 1);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put_u32(out, static_cast<uint32_t>(4 + 8 + fmt + 8 + data));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(out, static_cast<uint32_t>(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    if (header.size() & 1) out.push_back(0);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put_u32(out, static_cast<uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    if (stream.size() & 1) out.push_back(0);
    return out;
}

struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    sf_count_t at = 0;
};

sf_count_t mem_length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size());
}
sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->bytes->size());
    sf_count_t to = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? f->at + offset
                                         : size + offset;
    f->at = std::clamp<sf_count_t>(to, 0, size);
    return f->at;
}
sf_count_t mem_read(void* out, sf_count_t n, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->bytes->size());
    const sf_count_t take = std::clamp<sf_count_t>(n, 0, size - f->at);
    if (take > 0) std::memcpy(out, f->bytes->data() + f->at, static_cast<size_t>(take));
    f->at += take;
    return take;
}
sf_count_t mem_write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t mem_tell(void* user) {
    return static_cast<MemoryFile*>(user)->at;
}

// A float sample (full scale 1.0) as a 16-bit one, clipped; NaN is silence.
int16_t full_scale(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<int16_t>(std::nearbyint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Appends the samples of a WAV image; false when libsndfile refuses it or its
// format differs from `expect`.
bool sndfile_decode(const std::vector<uint8_t>& image, const PcmFormat& expect,
                    std::vector<int16_t>& out) {
    SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
    MemoryFile file{&image};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) return false;
    bool ok = info.channels == expect.channels && info.samplerate == expect.rate;
    // Float data is read as floats and scaled to full scale here: read as
    // integers, libsndfile would round a sample of 0.5 to 0 (no scaling by
    // default). Beyond full scale it is clipped, not wrapped.
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const bool floats = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    constexpr sf_count_t kBlock = 2048;
    const sf_count_t items = kBlock - kBlock % std::max(info.channels, 1);
    int16_t block[kBlock];
    float values[kBlock];
    const size_t start = out.size();
    while (ok) {
        const sf_count_t n =
            floats ? sf_read_float(sf, values, items) : sf_read_short(sf, block, items);
        if (n <= 0) break;
        if (out.size() + static_cast<size_t>(n) > kMostSamples) {
            ok = false;
            break;
        }
        if (floats)
            for (sf_count_t i = 0; i < n; ++i)
                block[i] = full_scale(values[i]);
        out.insert(out.end(), block, block + n);
    }
    sf_close(sf);
    // Data that ends inside a frame gives its samples of that frame too: only
    // whole frames are kept, so the channels stay in their order.
    if (ok) out.resize(start + (out.size() - start) / static_cast<size_t>(info.channels) * static_cast<size_t>(info.channels));
    return ok;
}

// Whole units of the format's block align are decoded as they arrive.
class SndfileStream final : public StreamDecoder {
  public:
    SndfileStream(std::span<const uint8_t> header, const PcmFormat& format, size_t unit)
        : header_(header.begin(), header.end()), unit_(unit) {
        format_ = format;
    }
    void feed(std::span<const uint8_t> bytes, std::vector<int16_t>& out) override {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        const size_t whole = pending_.size() - pending_.size() % unit_;
        if (whole == 0) return;
        sndfile_decode(wav_image(header_, std::span(pending_).first(whole)), format_, out);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(whole));
    }
    void restart() override { pending_.clear(); }

  private:
    std::vector<uint8_t> header_;
    std::vector<uint8_t> pending_;
    size_t unit_;
};

bool decode(std::span<const uint8_t> header, std::span<const uint8_t> stream,
            const PcmFormat& target, std::vector<int16_t>& out) {
    return sndfile_decode(wav_image(header, stream), target, out);
}

std::unique_ptr<StreamDecoder> open_stream(std::span<const uint8_t> header,
                                           const PcmFormat& format, size_t unit) {
    return std::make_unique<SndfileStream>(header, format, unit);
}

constexpr WavCodecModule kModule{decode, open_stream};

}  // namespace

}  // namespace kv

extern "C" const kv::WavCodecModule* kovra_wav_codecs_module(uint32_t version) {
    return version == kv::kCodecModuleVersion ? &kv::kModule : nullptr;
}
