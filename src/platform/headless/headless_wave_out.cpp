/*
 * Plays wave buffers against the headless clock. Nothing runs in the background: advance() works
 * out how many frames should have sounded by now, uses up that many queued samples and passes them
 * to the capture sink at its own rate. A slot is free again once its samples are used up.
 * set_base() ties device time to clock time at open and restart, which keeps paused time out of
 * the count.
 */
#include "platform/headless/headless_wave_out.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kv {

uint64_t HeadlessWaveOut::capture_horizon() const {
    // Such a device adds nothing until set_base has moved it to the present, so the mix need not
    // wait for it.
    if (!open_ || paused_) return kNoFrame;
    const auto rate = static_cast<uint64_t>(format_.rate);
    return std::max(captured_,
                    capture_base_ + (time_frames_ - base_frames_) * CaptureSink::kRate / rate);
}

// One device frame, played at device time `t`, covers the capture frames
// from its start to the next frame's start (nearest lower frame for other rates).
void HeadlessWaveOut::capture(uint64_t t, const int16_t* frame) {
    if (!sink_) return;
    const auto rate = static_cast<uint64_t>(format_.rate);
    // Relative to the base, at half the capture's rate device frame 3 covers capture frames 6 and
    // 7; at double the rate, frame 2 covers none and frame 3 covers frame 1.
    const uint64_t from = capture_base_ + (t - base_frames_) * CaptureSink::kRate / rate;
    const uint64_t to = capture_base_ + (t + 1 - base_frames_) * CaptureSink::kRate / rate;
    // captured_ is the end of what this device has added, so it never adds twice to one capture
    // frame.
    if (to <= captured_) return;
    const int16_t left = frame[0];
    const int16_t right = format_.channels == 2 ? frame[1] : frame[0];
    for (uint64_t i = std::max(from, captured_); i < to; ++i)
        sink_->add(i, left, right);
    captured_ = to;
}

void HeadlessWaveOut::set_base() {
    base_us_ = clock_.now_us();
    base_frames_ = time_frames_;
    capture_base_ = base_us_ * CaptureSink::kRate / 1000000;
}

void HeadlessWaveOut::advance() {
    if (!open_ || paused_) return;
    const uint64_t now = std::max(clock_.now_us(), base_us_);
    // Counted from the base, not from the last call, so remainders are not lost: at 8,000 frames a
    // second, ten calls 100 microseconds apart give 8 frames, though each step alone would round
    // to 0.
    const uint64_t target =
        base_frames_ + (now - base_us_) * static_cast<uint64_t>(format_.rate) / 1000000;
    const auto channels = static_cast<size_t>(format_.channels);
    while (time_frames_ < target) {
        while (!queue_.empty() && queue_.front().next >= queue_.front().samples.size()) {
            busy_[queue_.front().slot] = false;
            queue_.pop_front();
        }
        if (queue_.empty()) {
            // position_ stays put, as it counts frames played and not time passed.
            time_frames_ = target;  // nothing queued: the time passes in silence
            break;
        }
        Queued& q = queue_.front();
        const uint64_t frames = (q.samples.size() - q.next) / channels;
        const uint64_t take = std::min(frames, target - time_frames_);
        for (uint64_t i = 0; i < take; ++i) {
            capture(time_frames_ + i, q.samples.data() + q.next);
            q.next += channels;
        }
        // Marks the remnant as used, or the loop would meet it again without end.
        if (take == 0) q.next = q.samples.size();  // a part frame left over
        time_frames_ += take;
        position_ += take;
    }
    // Frees a buffer that ended exactly at the target, which the loop above leaves in the queue.
    while (!queue_.empty() && queue_.front().next >= queue_.front().samples.size()) {
        busy_[queue_.front().slot] = false;
        queue_.pop_front();
    }
}

bool HeadlessWaveOut::open(std::span<const uint8_t> format) {
    if (open_) return false;  // busy
    WaveFormatHeader h;
    if (!read_format_header(format, h)) return false;
    decoder_.reset();
    if (h.tag == kFormatPcm) {
        if (h.channels < 1 || h.channels > 2 || (h.bits != 8 && h.bits != 16) || h.rate < 100 ||
            h.rate > 200000)
            return false;
        format_ = {static_cast<int32_t>(h.rate), h.channels, h.bits};
    } else {
        decoder_ = open_stream_decoder(format);
        if (!decoder_) return false;
        format_ = decoder_->format();
    }
    wide_ = format_.bits == 16;
    open_ = true;
    paused_ = false;
    queue_.clear();
    std::fill(std::begin(busy_), std::end(busy_), false);
    time_frames_ = 0;
    position_ = 0;
    set_base();
    return true;
}

void HeadlessWaveOut::close() {
    advance();
    open_ = false;
    queue_.clear();
    std::fill(std::begin(busy_), std::end(busy_), false);
    decoder_.reset();
    settle();
}

bool HeadlessWaveOut::write(int slot, std::span<const uint8_t> bytes) {
    if (!open_ || slot < 0 || slot >= kBuffers || busy_[slot]) return false;
    // Comes before queueing, so that an idle stretch passes as silence and the new buffer starts
    // at the present.
    advance();
    Queued q{slot, {}, 0};
    if (decoder_) {
        decoder_->feed(bytes, q.samples);
    } else if (wide_) {
        q.samples.resize(bytes.size() / 2);
        for (size_t i = 0; i < q.samples.size(); ++i)
            q.samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    } else {
        q.samples.resize(bytes.size());
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (size_t i = 0; i < bytes.size(); ++i)
            q.samples[i] = static_cast<int16_t>((bytes[i] - 128) * 256);
    }
    busy_[slot] = true;
    queue_.push_back(std::move(q));
    settle();
    return true;
}

bool HeadlessWaveOut::done(int slot) {
    advance();
    settle();
    return slot < 0 || slot >= kBuffers || !busy_[slot];
}

void HeadlessWaveOut::pause() {
    if (!open_ || paused_) return;
    // Has to come before paused_ is set, since advance() does nothing on a paused device.
    advance();
    paused_ = true;
    settle();
}

void HeadlessWaveOut::restart() {
    if (!open_ || !paused_) return;
    paused_ = false;
    set_base();
}

void HeadlessWaveOut::reset() {
    // What was due by now still counts as played; the rest is dropped. Device time runs on while
    // position_ returns to 0.
    advance();
    queue_.clear();
    std::fill(std::begin(busy_), std::end(busy_), false);
    position_ = 0;
    if (decoder_) decoder_->restart();
    settle();
}

uint64_t HeadlessWaveOut::position() {
    advance();
    settle();
    return position_;
}

}  // namespace kv
