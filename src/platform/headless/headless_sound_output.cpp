/*
 * Mixes what the wave devices play into one captured file. Devices add frames by their number
 * since clock zero, and the sums wait in a buffer that begins at written_. settle() finds how far
 * the devices have got, and write_until() clamps the sums up to there and hands them to the file.
 */
#include "platform/headless/headless_sound_output.h"

#include <algorithm>

namespace kv {

HeadlessSoundOutput::HeadlessSoundOutput(HeadlessClock& clock)
    : clock_(clock),
      devices_{HeadlessWaveOut(clock, this), HeadlessWaveOut(clock, this),
               HeadlessWaveOut(clock, this)} {}

HeadlessSoundOutput::~HeadlessSoundOutput() {
    finish_capture();
}

uint64_t HeadlessSoundOutput::present_frame() {
    return clock_.now_us() * CaptureSink::kRate / 1000000;
}

Result<void> HeadlessSoundOutput::capture_to(const std::string& path, uint32_t limit_seconds,
                                             WavCapture::Notice notice) {
    finish_capture();
    if (Result<void> opened = file_.open(path, limit_seconds, std::move(notice)); !opened)
        return opened;
    // add() drops frames below this mark, so sound from before the capture stays out.
    written_ = present_frame();  // the file starts now
    sums_.clear();
    return {};
}

void HeadlessSoundOutput::finish_capture() {
    if (!file_.taking()) {
        file_.close();
        return;
    }
    for (HeadlessWaveOut& d : devices_)
        d.advance();
    write_until(present_frame());
    file_.close();
}

void HeadlessSoundOutput::add(uint64_t index, int16_t left, int16_t right) {
    if (!file_.taking() || index < written_) return;
    // Two sums per frame: with written_ at 1,000, frame 1,003 goes to places 6 and 7.
    const uint64_t at = 2 * (index - written_);
    if (at >= sums_.size()) sums_.resize(at + 2, 0);
    sums_[at] += left;
    sums_[at + 1] += right;
}

void HeadlessSoundOutput::settle() {
    if (!file_.taking() || sums_.size() < 2 * kSettleFrames) return;
    // Every device plays up to the present first; then no device can add
    // below the earliest frame that one of them may still reach.
    uint64_t until = present_frame();
    for (HeadlessWaveOut& d : devices_) {
        d.advance();
        until = std::min(until, d.capture_horizon());
    }
    write_until(until);
}

void HeadlessSoundOutput::write_until(uint64_t until) {
    if (until <= written_) return;
    const uint64_t count = until - written_;
    // The sums may end before `until`: with 300 frames due and 200 summed, 200 are written and 100
    // follow as silence.
    const uint64_t summed = std::min<uint64_t>(count, sums_.size() / 2);
    frames_.resize(2 * summed);
    for (uint64_t i = 0; i < 2 * summed; ++i)
        frames_[i] = static_cast<int16_t>(std::clamp(sums_[i], -32768, 32767));
    file_.append(frames_.data(), summed);
    file_.append_silence(count - summed);
    sums_.erase(sums_.begin(), sums_.begin() + static_cast<std::ptrdiff_t>(2 * summed));
    written_ = until;
}

}  // namespace kv
