/*
 * Plays sounds on a wave device in one of two modes. PCM sounds are mixed from channels into
 * 16-bit stereo blocks; a sound in another format has the device to itself, opened with its own
 * header, and its bytes are streamed unchanged. start chooses the mode and opens the device, and
 * refill, run on each tick, gives new data to finished buffers. active_ must match the number of
 * channels with a length above 0, because the channel searches stop after that many. A failed open
 * refuses new starts until refill has counted lock_out_ down.
 */
#include "audio/sound_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/sound_ops.h"
#include "platform/bytes.h"
#include "platform/host.h"

namespace kv {

namespace {

double round_even(double v) {
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

// A value that no sum of samples can tell from infinity; NaN gives `fallback`.
double finite_or(double v, double fallback) {
    // NaN is tested first because clamp would let it through.
    if (std::isnan(v)) return fallback;
    return std::clamp(v, -1e12, 1e12);
}

int32_t frame_bytes(const SoundRecord& r) {
    return block_align(r);
}

}  // namespace

SoundEngine::~SoundEngine() {
    if (open_ && device_) device_->close();
}

bool SoundEngine::open_device(std::span<const uint8_t> format) {
    // A missing device counts as a failed open, so callers have one result to test.
    open_ = device_ && device_->open(format);
    return open_;
}

void SoundEngine::close_device() {
    if (open_) {
        // The reset takes back buffers still queued, which would otherwise keep a wave device from
        // closing.
        device_->reset();
        device_->close();
    }
    open_ = false;
}

bool SoundEngine::all_done() {
    for (int h = 0; h < WaveOut::kBuffers; ++h)
        if (!device_->done(h)) return false;
    return true;
}

// --- start ------------------------------------------------------------------------------

void SoundEngine::start(const Sound& sound, int32_t loops, bool restart, double volume,
                        double balance, double speed) {
    // A start during the lock-out is dropped, not kept for later.
    if (lock_out_ > 0 || sound->size <= 0) return;
    if (loops < 1) loops = kEndlessLoops;
    if (!direct_ && sound->format == kWaveFormatPcm) {
        start_mixer(sound, loops, restart, volume, balance, speed);
        return;
    }
    const Sound keep = sound;  // stop all may release the caller's channel copy
    stop_all();
    if (keep->format == kWaveFormatPcm)
        start_mixer(keep, loops, restart, volume, balance, speed);
    else
        start_direct(keep, loops);
}

// Compares records by identity, not by content, so a distinct copy of a sound can play beside the
// original. Returns null when the record is not playing.
MixChannel* SoundEngine::channel_of(const SoundRecord* record) {
    int32_t playing = active_;
    for (auto& ch : channels_) {
        if (playing <= 0) break;
        if (ch.length <= 0) continue;
        --playing;
        if (ch.sound.get() == record) return &ch;
    }
    return nullptr;
}

// Takes a free channel if there is one, otherwise the playing one with the fewest bytes left,
// whatever its speed: 1000 bytes at position 900 leave 100 and lose their channel before 500 bytes
// at 0.
int SoundEngine::choose_channel() const {
    int best = 0;
    double best_left = kEndlessLoops;
    int32_t countdown = active_;
    for (int i = 0; i < kChannels; ++i) {
        const MixChannel& ch = channels_[i];
        if (countdown <= 0) {
            // Every playing channel was visited: this one is free.
            if (channels_[best].length > 0) best = i;
            break;
        }
        if (ch.length == 0) {
            if (best_left > 0) {
                best = i;
                best_left = 0;
            }
        } else {
            const double left = ch.length - round_even(ch.position);
            if (left < best_left) {
                best = i;
                best_left = left;
            }
            --countdown;
        }
    }
    return best;
}

void SoundEngine::start_mixer(const Sound& sound, int32_t loops, bool restart, double volume,
                              double balance, double speed) {
    direct_ = false;
    current_ = sound;
    // Starting a sound lifts a pause for the sounds already playing too.
    pause(false);
    const SoundRecord& r = *sound.get();
    balance = std::clamp(finite_or(balance, 0), -10.0, 10.0);
    // Balance 0 gives 0.8 on both sides and 1 gives 0.6 left and 1.0 right. At 10 the left side is
    // limited to -1.0, a full gain with inverted sign.
    const double raw_left = std::clamp(0.8 - 0.2 * balance, -1.0, 1.0);
    const double raw_right = std::clamp(0.8 + 0.2 * balance, -1.0, 1.0);
    const double size = r.size;
    const int32_t align = frame_bytes(r);
    // Source bytes to move per output frame: a 16-bit stereo sound at the output rate moves 4 at
    // speed 1 and -4, backwards, at speed -1.
    const double step = std::clamp(
        static_cast<double>(align) * r.rate * finite_or(speed, 1) / kOutputRate, -size, size);
    // Shifts the two sides apart in the data. Balance 1 with a step of 4 gives 0.4 * 4 * 20 = 32
    // bytes.
    const double offset = std::clamp((raw_right - raw_left) * step * 20, -size, size);
    volume = finite_or(volume, 1);
    const double gain_left = raw_left * volume, gain_right = raw_right * volume;
    // The shift widens the range of positions at both ends: 1000 bytes with a 4-byte frame and an
    // offset of 32 run from -32 to 1028. Backward playback starts at the upper end.
    const double lower = -std::fabs(offset);
    const double upper = size - align + std::fabs(offset);
    const double start_at = step >= 0 ? lower : upper;

    // A record already playing is changed in its channel instead of being mixed twice. Without
    // restart it goes on from its place, brought within the new bounds.
    if (MixChannel* ch = channel_of(sound.get())) {
        if (restart) ch->position = start_at;
        ch->offset = offset;
        ch->position = std::clamp(ch->position, lower, std::max(lower, upper));
        ch->step = step;
        ch->gain_left = gain_left;
        ch->gain_right = gain_right;
        ch->loops = loops;
        return;
    }
    const int c = choose_channel();
    MixChannel& ch = channels_[c];
    // A channel taken from a playing sound is already counted.
    if (ch.length == 0) ++active_;
    ch.length = r.size;
    ch.data = r.data;
    ch.gain_left = gain_left;
    ch.gain_right = gain_right;
    ch.position = start_at;
    ch.step = step;
    ch.offset = offset;
    ch.loops = loops;
    // The handle keeps hold of the record that ch.data points into.
    ch.sound = sound;
    // Bit 0 means 16-bit and bit 1 stereo, so 16-bit stereo is 3; play_into works out the frame
    // size from these bits.
    ch.layout = static_cast<uint8_t>((r.bits == 16 ? 1 : 0) | (r.channels == 2 ? 2 : 0));

    if (!open_) {
        const PcmFormatHeader format = pcm_format_header(kOutputRate, 2, 16);
        if (!open_device(format.bytes)) {
            ch.length = 0;
            active_ = 0;
            lock_out_ = kLockOutTicks;
        }
    }
}

void SoundEngine::start_direct(const Sound& sound, int32_t loops) {
    direct_ = true;
    current_ = sound;
    const SoundRecord& r = *sound.get();
    stream_block_ = 1024;
    stream_rate_ = static_cast<int64_t>(r.channels) * r.rate / 2;
    // The 16-bit value at offset 24 ends at byte 26, hence both lower limits. Other formats keep
    // the estimates above.
    if (r.format >= 80 && r.format <= 95 && r.header_size >= 26 && r.size >= 26) {
        stream_rate_ = load_u32(r.data + 8);
        stream_block_ = load_u16(r.data + 24);
    }
    // Both values are used as divisors, so they must not be 0.
    stream_rate_ = std::max<int64_t>(stream_rate_, 2);
    stream_block_ = std::max<int64_t>(stream_block_, 2);
    // Rounds 16384 up to whole blocks: blocks of 417 bytes give 40 of them, 16680 bytes.
    stream_buffer_ = (16384 + stream_block_ - 1) / stream_block_ * stream_block_;
    const int32_t header = std::clamp(r.header_size, 0, r.size);
    if (!open_device(std::span(r.data, static_cast<size_t>(header)))) {
        lock_out_ = kLockOutTicks;
        return;
    }
    seek_base_ = 0;
    stream_loops_ = loops;
    stream_ = r.data + header;
    stream_left_ = r.size - r.header_size;
    // A header longer than the record leaves nothing to stream; with no loops left either,
    // refill_direct closes the device.
    if (stream_left_ < 0) {
        stream_left_ = 0;
        stream_loops_ = 0;
    }
}

// --- refill -----------------------------------------------------------------------------

void SoundEngine::refill(bool program_paused) {
    // Runs before the pause test, so a lock-out also expires while paused. The limit prevents
    // overflow.
    if (lock_out_ > INT32_MIN) --lock_out_;
    if (paused_) return;
    if (direct_)
        refill_direct();
    else
        refill_mixer(program_paused);
}

void SoundEngine::refill_mixer(bool program_paused) {
    if (active_ <= 0) {
        // The device stays open until the queued blocks are played, or the end of the last sound
        // would be cut off.
        if (open_ && all_done()) stop_all();
        return;
    }
    if (!open_) return;
    for (int h = 0; h < WaveOut::kBuffers && active_ > 0; ++h) {
        if (!device_->done(h)) continue;
        int16_t* block = blocks_[h];
        // The channels are mixed over silence. While the program is paused the block goes out like
        // this and the channels keep their positions.
        std::memset(block, 0, kBlockBytes);
        // A copy, since play_into lowers active_ when a sound ends and would cut the pass short.
        int32_t playing = active_;
        for (int i = 0; i < kChannels && playing > 0 && !program_paused; ++i) {
            MixChannel& ch = channels_[i];
            if (ch.length <= 0) continue;
            --playing;
            play_into(ch, block);
        }
        device_->write(h, std::span(reinterpret_cast<const uint8_t*>(block), kBlockBytes));
    }
}

// Mixes one channel into a block and, when the sound ends with loops left, starts it over in the
// same block so that no gap is heard.
void SoundEngine::play_into(MixChannel& ch, int16_t* block) {
    int32_t next = mix_channel(ch, block, kBlockFrames);
    const int32_t align = (ch.layout & 1 ? 2 : 1) * (ch.layout & 2 ? 2 : 1);
    for (;;) {
        const auto length = static_cast<uint32_t>(ch.length);
        // Ended means that both shifted positions lie outside the data. As an unsigned number a
        // negative position is huge, -4 becoming 4294967292, so one comparison covers both ends.
        const bool ended =
            static_cast<uint32_t>(static_cast<int64_t>(round_even(ch.position + ch.offset))) >=
                length &&
            static_cast<uint32_t>(static_cast<int64_t>(round_even(ch.position - ch.offset))) >=
                length;
        if (!ended) return;
        if (--ch.loops > 0) {
            ch.position =
                ch.step >= 0 ? -std::fabs(ch.offset) : ch.length - align + std::fabs(ch.offset);
            if (next >= kBlockFrames) return;
            // A frame is two samples, so mixing goes on at 2 * next.
            const int32_t n = mix_channel(ch, block + 2 * next, kBlockFrames - next);
            // A sound shorter than one frame never sounds; it waits for the next block.
            if (n == 0) return;
            next += n;
        } else {
            ch.length = 0;
            --active_;
            return;
        }
    }
}

void SoundEngine::refill_direct() {
    if (!open_) return;
    // Data that is used up is not the end yet: the buffers have to finish before the device
    // closes.
    if (stream_left_ <= 0 && stream_loops_ <= 0 && all_done()) {
        stop_all();
        return;
    }
    const SoundRecord& r = *current_.get();
    for (int h = WaveOut::kBuffers - 1; h >= 0; --h) {
        if (!(stream_left_ > 0 || stream_loops_ > 0)) break;
        if (!device_->done(h)) continue;
        const int64_t n = std::min(stream_left_, stream_buffer_);
        const uint8_t* at = stream_;
        stream_ += n;
        stream_left_ -= n;
        device_->write(h, std::span(at, static_cast<size_t>(n)));  // refused: retried later
        // With 2 loops the first end leaves 1 and goes back to just behind the header; the second
        // leaves 0 and the stream stays empty.
        if (stream_left_ <= 0 && --stream_loops_ > 0) {
            stream_ = r.data + r.header_size;
            stream_left_ = r.size - r.header_size;
            seek_base_ = 0;
        }
    }
}

// --- stop, pause, seek, position -----------------------------------------------------------

void SoundEngine::stop(const Sound& sound) {
    if (direct_) {
        // A sound other than the one being streamed is not playing, so the request is ignored.
        if (sound.same_record(current_)) stop_all();
        return;
    }
    if (MixChannel* ch = channel_of(sound.get())) {
        ch->length = 0;
        ch->sound.set_empty();
        --active_;
    }
}

void SoundEngine::stop_all() {
    // Closed first, so that no record is released while the device still plays from it.
    close_device();
    for (auto& ch : channels_) {
        ch.length = 0;
        ch.sound.set_empty();
    }
    current_.set_empty();
    active_ = 0;
    stream_left_ = 0;
    stream_loops_ = 0;
    paused_ = false;
}

void SoundEngine::pause(bool flag) {
    // With the device closed nothing changes, so paused_ is set only while a device is open.
    if (!open_ || flag == paused_) return;
    paused_ = flag;
    if (flag)
        device_->pause();
    else
        device_->restart();
}

void SoundEngine::seek(double seconds) {
    if (!open_ || paused_) return;
    // Written as a negation so that NaN becomes 0 along with negative times.
    if (!(seconds > 0)) seconds = 0;
    const SoundRecord& r = *current_.get();
    if (!direct_) {
        MixChannel* ch = channel_of(current_.get());
        if (!ch) return;
        const double per_second = bytes_per_second(r);
        if (per_second <= 0) return;
        seconds = std::min(seconds, r.size / per_second);
        ch->position = std::min<double>(r.size, round_even(per_second * seconds));
        return;
    }
    if (r.format != 2 && r.format != 85) return;
    const int64_t bytes = r.size - r.header_size;
    const double d = std::min(seconds, static_cast<double>(bytes) / stream_rate_);
    // Adding half a block rounds to the nearest one: 1 second at 16000 bytes per second with
    // blocks of 417 gives 16208 / 417 = 38 blocks, 15846 bytes.
    const auto m = static_cast<int64_t>(round_even(stream_rate_ * d + stream_block_ / 2));
    const int64_t o = std::clamp<int64_t>(stream_block_ * (m / stream_block_), 0, bytes);
    stream_ = r.data + r.header_size + o;
    stream_left_ = bytes - o;
    seek_base_ = static_cast<double>(o) / stream_rate_;
    // Closing drops the buffers queued from the old place. position() adds seek_base_ to what the
    // reopened device counts.
    close_device();
    open_device(std::span(r.data, static_cast<size_t>(r.header_size)));
}

double SoundEngine::position() {
    if (!open_) return 0;
    const SoundRecord& r = *current_.get();
    if (direct_)
        return r.rate > 0 ? device_->position() / static_cast<double>(r.rate) + seek_base_
                          : seek_base_;
    MixChannel* ch = channel_of(current_.get());
    if (!ch) return 0;
    const double per_second = bytes_per_second(r);
    if (per_second <= 0) return 0;
    // The mixing position can lie before 0 or past the end by the balance offset, so it is limited
    // to the sound.
    return std::clamp<double>(round_even(ch->position), 0, ch->length) / per_second;
}

bool SoundEngine::playing(const Sound& sound) const {
    if (!open_) return false;
    if (direct_) return sound.same_record(current_);
    if (active_ <= 0) return false;
    for (const auto& ch : channels_)
        if (ch.length > 0 && ch.sound.same_record(sound)) return true;
    return false;
}

SoundEngine& sound_engine() {
    static SoundEngine engine;
    // Set on each call, so the engine uses the output that host() gives now.
    engine.set_device(&host().sound_output.producer(SoundProducer::sounds));
    return engine;
}

}  // namespace kv
