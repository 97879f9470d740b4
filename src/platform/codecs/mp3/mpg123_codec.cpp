// MPEG layer 3 through libmpg123, fed the stream as it arrives. This is the
// module kovra-mp3.so.
#include <mpg123.h>

#include <cstring>
#include <mutex>

#include "platform/codecs/codec_modules.h"

namespace kv {

namespace {

void start_mpg123() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

struct Mpg123Deleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Mpg123 = std::unique_ptr<mpg123_handle, Mpg123Deleter>;

Mpg123 open_mpg123(const PcmFormat& format) {
    start_mpg123();
    int error = 0;
    Mpg123 h(mpg123_new(nullptr, &error));
    if (!h) return nullptr;
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every rate is allowed, so that the decoder never resamples (its
    // resampler can take seconds on a damaged frame of another rate); the
    // reader stops at a frame whose rate is not the stream's.
    mpg123_format_none(h.get());
    const int channels = format.channels == 2 ? MPG123_STEREO : MPG123_MONO;
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(h.get(), rates[i], channels, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h.get()) != MPG123_OK) return nullptr;
    return h;
}

// Reads every sample that the bytes fed so far complete. False on a decoding
// error (the samples before it stay in `out`).
bool drain_mpg123(mpg123_handle* h, long rate, std::vector<int16_t>& out) {
    unsigned char block[16384];
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(h, block, sizeof block, &done);
        if (r == MPG123_NEW_FORMAT) {
            long now = 0;
            int channels = 0, encoding = 0;
            if (mpg123_getformat(h, &now, &channels, &encoding) != MPG123_OK || now != rate)
                return false;
        }
        const size_t samples = done / 2;
        if (out.size() + samples > kMostSamples) return false;
        if (samples > 0) {
            const size_t at = out.size();
            out.resize(at + samples);
            std::memcpy(out.data() + at, block, samples * 2);
        }
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
        return r == MPG123_NEED_MORE || r == MPG123_DONE;
    }
}

class Mpg123Stream final : public StreamDecoder {
  public:
    explicit Mpg123Stream(const PcmFormat& format) : h_(open_mpg123(format)) { format_ = format; }
    bool ready() const { return h_ != nullptr; }
    void feed(std::span<const uint8_t> bytes, std::vector<int16_t>& out) override {
        if (!h_ || stopped_ || bytes.empty()) return;
        if (mpg123_feed(h_.get(), bytes.data(), bytes.size()) != MPG123_OK) return;
        // After a frame of another rate the stream gives nothing more.
        if (!drain_mpg123(h_.get(), format_.rate, out)) stopped_ = true;
    }
    void restart() override {
        h_ = open_mpg123(format_);
        stopped_ = false;
    }

  private:
    Mpg123 h_;
    bool stopped_ = false;
};

bool decode(std::span<const uint8_t> stream, const PcmFormat& target, std::vector<int16_t>& out) {
    Mpg123 h = open_mpg123(target);
    if (!h || mpg123_feed(h.get(), stream.data(), stream.size()) != MPG123_OK) return false;
    return drain_mpg123(h.get(), target.rate, out) || !out.empty();
}

std::unique_ptr<StreamDecoder> open_stream(const PcmFormat& format) {
    auto stream = std::make_unique<Mpg123Stream>(format);
    if (!stream->ready()) return nullptr;
    return stream;
}

constexpr Mp3Module kModule{decode, open_stream};

}  // namespace

}  // namespace kv

extern "C" const kv::Mp3Module* kovra_mp3_module(uint32_t version) {
    return version == kv::kCodecModuleVersion ? &kv::kModule : nullptr;
}
