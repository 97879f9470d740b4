/*
 * Decodes compressed sound data into interleaved 16-bit samples, using libmpg123 for MPEG layer 3
 * and libsndfile for the other accepted formats. Both the one-shot decoder and the stream factory
 * first ask suggest_pcm_format whether the stored header is acceptable, then pick the library by
 * its tag. libsndfile reads a WAV image rebuilt in memory for each batch, whereas libmpg123 is fed
 * the bytes directly and keeps its state from one feed to the next. Streams must therefore be fed
 * in order, with restart called before bytes from another position.
 */
#include "platform/codecs/sound_codecs.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/bytes.h"

namespace kv {

namespace {

// A decoded sound never grows past what a sound record can hold.
constexpr size_t kMostSamples = INT32_MAX / 2;

// --- WAV data through libsndfile ------------------------------------------------------

bool sndfile_takes(uint16_t tag) {
    // Plain PCM, tag 1, falls to the default and is refused. MPEG layer 3 is admitted separately
    // by suggest_pcm_format.
    switch (tag) {
        case 2:   // MS ADPCM
        case 3:   // IEEE float
        case 6:   // A-law
        case 7:   // mu-law
        case 17:  // IMA ADPCM
        case 49:  // GSM 6.10
            return true;
        default:
            return false;
    }
}

// A WAV file in memory whose format chunk is the stored header.
std::vector<uint8_t> wav_image(std::span<const uint8_t> header, std::span<const uint8_t> stream) {
    std::vector<uint8_t> out;
    out.reserve(header.size() + stream.size() + 46);
    // RIFF chunks start at even offsets, so an odd chunk gets a pad byte. The pad counts in the
    // RIFF size but not in the size of the chunk itself: with an 18-byte header and 5 stream
    // bytes, the RIFF size is 4 + 8 + 18 + 8 + 6 = 44 and the data size stays 5.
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

// The read position over a borrowed vector, which must outlive the SNDFILE using it. at stays
// within 0 to the size, because seeking clamps it and reading advances it only by what was there.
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
    // A seek outside the data lands on the nearer end, so the remaining size computed in mem_read
    // cannot be negative.
    f->at = std::clamp<sf_count_t>(to, 0, size);
    return f->at;
}
sf_count_t mem_read(void* out, sf_count_t n, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->bytes->size());
    // Near the end fewer bytes than asked are delivered, and 0 at the end itself.
    const sf_count_t take = std::clamp<sf_count_t>(n, 0, size - f->at);
    if (take > 0) std::memcpy(out, f->bytes->data() + f->at, static_cast<size_t>(take));
    f->at += take;
    return take;
}
// The file is opened with SFM_READ, so this callback only completes the table and accepts no
// bytes.
sf_count_t mem_write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t mem_tell(void* user) {
    return static_cast<MemoryFile*>(user)->at;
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
    // On a mismatch the loop below is skipped, but control still reaches sf_close.
    bool ok = info.channels == expect.channels && info.samplerate == expect.rate;
    // Float data beyond full scale is clipped, not wrapped.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    int16_t block[8192];
    while (ok) {
        // libsndfile wants a count that is a multiple of the channels, so that no frame is split
        // between two reads. For 1 or 2 channels this is the full 8192.
        const sf_count_t n = sf_read_short(sf, block, 8192 - 8192 % info.channels);
        if (n <= 0) break;
        // Tested before the insert, so out never exceeds the limit; the blocks already appended
        // stay, and the caller decides about them.
        if (out.size() + static_cast<size_t>(n) > kMostSamples) {
            ok = false;
            break;
        }
        out.insert(out.end(), block, block + n);
    }
    sf_close(sf);
    return ok;
}

// Whole units of the format's block align are decoded as they arrive.
class SndfileStream final : public StreamDecoder {
  public:
    // unit must be at least 1, since feed divides by it; open_stream_decoder raises a block align
    // of 0 to 1.
    SndfileStream(std::span<const uint8_t> header, const PcmFormat& format, size_t unit)
        : header_(header.begin(), header.end()), unit_(unit) {
        format_ = format;
    }
    void feed(std::span<const uint8_t> bytes, std::vector<int16_t>& out) override {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        // With a unit of 256 and 600 bytes pending, 512 are decoded now and 88 wait for the next
        // feed.
        const size_t whole = pending_.size() - pending_.size() % unit_;
        if (whole == 0) return;
        sndfile_decode(wav_image(header_, std::span(pending_).first(whole)), format_, out);
        // The batch is dropped whether or not it could be decoded, so refused data is not tried
        // again with the next bytes.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(whole));
    }
    // Drops the partial unit, which would otherwise be joined to bytes from a different place and
    // shift every unit after it.
    void restart() override { pending_.clear(); }

  private:
    std::vector<uint8_t> header_;
    std::vector<uint8_t> pending_;
    size_t unit_;
};

// --- MPEG layer 3 through libmpg123 ---------------------------------------------------

void start_mpg123() {
    static std::once_flag once;
    // Decoders may be opened from several threads; call_once lets one run the initialisation while
    // the others wait for it.
    std::call_once(once, [] { mpg123_init(); });
}

struct Mpg123Deleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Mpg123 = std::unique_ptr<mpg123_handle, Mpg123Deleter>;

// Returns a handle ready for mpg123_feed, or null. A handle that fails on the way is released by
// its deleter.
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
    // Only signed 16-bit output is enabled, which is what lets drain_mpg123 count two bytes to a
    // sample.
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
        // Reported for the first frame as well as for later changes, so the rate is checked before
        // any sample is taken.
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
            // The bytes are already 16-bit samples in host order, so they are copied as they are.
            std::memcpy(out.data() + at, block, samples * 2);
        }
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
        // Running out of input is the normal end of a feed, as the rest of a frame may come with
        // the next one. Other codes are errors.
        return r == MPG123_NEED_MORE || r == MPG123_DONE;
    }
}

// Keeps one libmpg123 handle across feeds, because a frame may be split between them and may also
// draw on data from earlier frames.
class Mpg123Stream final : public StreamDecoder {
  public:
    explicit Mpg123Stream(const PcmFormat& format) : h_(open_mpg123(format)) { format_ = format; }
    bool ready() const { return h_ != nullptr; }
    void feed(std::span<const uint8_t> bytes, std::vector<int16_t>& out) override {
        // Once stopped_ is set, input is ignored until restart.
        if (!h_ || stopped_ || bytes.empty()) return;
        if (mpg123_feed(h_.get(), bytes.data(), bytes.size()) != MPG123_OK) return;
        // After a frame of another rate the stream gives nothing more.
        if (!drain_mpg123(h_.get(), format_.rate, out)) stopped_ = true;
    }
    void restart() override {
        // A new handle forgets any partial frame and earlier frame data. If it cannot be opened,
        // h_ is null and feed produces nothing.
        h_ = open_mpg123(format_);
        stopped_ = false;
    }

  private:
    Mpg123 h_;
    bool stopped_ = false;
};

}  // namespace

bool read_format_header(std::span<const uint8_t> header, WaveFormatHeader& out) {
    // The six fields fill bytes 0 to 15. A longer header is accepted and its remainder ignored
    // here; a shorter one leaves out unchanged.
    if (header.size() < 16) return false;
    const uint8_t* p = header.data();
    out = {load_u16(p),     load_u16(p + 2),  load_u32(p + 4),
           load_u32(p + 8), load_u16(p + 12), load_u16(p + 14)};
    return true;
}

bool suggest_pcm_format(std::span<const uint8_t> header, PcmFormat& out) {
    WaveFormatHeader h;
    if (!read_format_header(header, h)) return false;
    if (h.tag != kFormatMpegLayer3 && !sndfile_takes(h.tag)) return false;
    // The upper limit on the rate also makes the conversion to int32_t below exact.
    if (h.channels < 1 || h.channels > 2 || h.rate < 1 || h.rate > 1000000) return false;
    out = {static_cast<int32_t>(h.rate), h.channels, 16};
    return true;
}

bool decode_sound(std::span<const uint8_t> header, std::span<const uint8_t> stream,
                  const PcmFormat& target, std::vector<int16_t>& out) {
    out.clear();
    PcmFormat own;
    // Nothing here resamples or mixes, so the target must match the header's own rate and
    // channels. Passing this test also proves that the header has the bytes read below.
    if (!suggest_pcm_format(header, own) || own.rate != target.rate ||
        own.channels != target.channels || target.bits != 16)
        return false;
    bool ok = false;
    if (load_u16(header.data()) == kFormatMpegLayer3) {
        Mpg123 h = open_mpg123(target);
        if (h && mpg123_feed(h.get(), stream.data(), stream.size()) == MPG123_OK) {
            // A damaged stream still succeeds if some samples came out before the error; only an
            // error with nothing decoded fails.
            ok = drain_mpg123(h.get(), target.rate, out) || !out.empty();
        }
    } else {
        ok = sndfile_decode(wav_image(header, stream), target, out);
    }
    // Removes samples appended before libsndfile decoding failed, so a failure always leaves out
    // empty.
    if (!ok) out.clear();
    return ok;
}

std::unique_ptr<StreamDecoder> open_stream_decoder(std::span<const uint8_t> header) {
    PcmFormat format;
    if (!suggest_pcm_format(header, format)) return nullptr;
    WaveFormatHeader h;
    // Cannot fail here, because suggest_pcm_format has already read the same header.
    read_format_header(header, h);
    if (h.tag == kFormatMpegLayer3) {
        auto stream = std::make_unique<Mpg123Stream>(format);
        // The constructor cannot return a failure, so a decoder that did not open is detected here
        // and discarded.
        if (!stream->ready()) return nullptr;
        return stream;
    }
    return std::make_unique<SndfileStream>(header, format, std::max<size_t>(h.block_align, 1));
}

}  // namespace kv
