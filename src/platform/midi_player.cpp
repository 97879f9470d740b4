/*
 * Plays one MIDI file at a time against the host's clock and, given an output, renders it through
 * the synthesiser into that device. An open parses the file and puts the timeline at zero; play,
 * pause and seek then switch between a stored position and one computed from the clock. Rendering
 * has no thread of its own: buffers are filled by play and by position_ms while the music runs, so
 * a caller has to keep asking for the position. next_event_ and next_frame_ together are the
 * render cursor and must be moved as a pair.
 */
#include "platform/midi_player.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/problem_report.h"

namespace kv {

namespace {

// The file's bytes; empty when it cannot be read (no MIDI file is that short).
std::vector<uint8_t> read_whole_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

MidiPlayer::~MidiPlayer() {
    close();
}

uint64_t MidiPlayer::frame_of(uint64_t us) const {
    // The product is taken in 128 bits so that a long time cannot overflow it, and the division
    // rounds down. At 22050 frames per second, 500000 us is frame 11025.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(us) *
                                 static_cast<uint64_t>(parts_.rate) / 1000000);
}

bool MidiPlayer::ensure_synth() {
    if (synth_) return true;
    if (synth_failed_ || !parts_.make_synth) return false;
    Result<std::unique_ptr<MidiSynth>> made = parts_.make_synth(parts_.rate);
    if (!made) {
        // The failure is remembered, so later opens neither try again nor report it twice. A
        // synthesiser once made is kept from file to file.
        synth_failed_ = true;
        report_problem("kovra: music is not heard: " + made.error());
        return false;
    }
    synth_ = std::move(*made);
    return true;
}

uint32_t MidiPlayer::open(const std::string& path) {
    close();
    Result<MidiSequence> sequence = read_midi_sequence(read_whole_file(path));
    if (!sequence) return 0;
    if (parts_.output && parts_.make_synth) {
        const PcmFormatHeader format = pcm_format_header(parts_.rate, 2, 16);
        // The synthesiser comes first, so the device is not opened when nothing could play into
        // it.
        rendering_ = ensure_synth() && parts_.output->open(format.bytes);
        if (!rendering_ && parts_.rendering_required) return 0;
    }
    sequence_ = std::move(*sequence);
    length_ = static_cast<uint32_t>(
        std::min<uint64_t>(sequence_.length_ms(), std::numeric_limits<uint32_t>::max()));
    open_ = true;
    playing_ = false;
    position_ = 0;
    if (rendering_) {
        // The device stays paused until play() has filled buffers and restarts it.
        parts_.output->pause();
        chase(0);
        next_frame_ = 0;
    }
    // An open returns 0 for failure, so the number skips 0 when it wraps.
    if (++serial_ == 0) ++serial_;
    device_ = serial_;
    return device_;
}

void MidiPlayer::close() {
    if (rendering_) {
        parts_.output->reset();
        parts_.output->close();
        rendering_ = false;
    }
    open_ = false;
    playing_ = false;
    device_ = 0;
    sequence_ = {};
    length_ = position_ = 0;
}

uint32_t MidiPlayer::now_position() {
    if (!playing_) return position_;
    const uint64_t elapsed = parts_.clock.now_ms() - started_ms_;
    // A play begun at position 2000 that has run for 500 ms gives 2500; the cap holds a late
    // question at the length.
    return static_cast<uint32_t>(std::min<uint64_t>(position_ + elapsed, length_));
}

bool MidiPlayer::play() {
    if (!open_) return false;
    if (playing_) return true;
    started_ms_ = parts_.clock.now_ms();
    playing_ = true;
    if (rendering_) {
        // Filled before the restart, so the device has samples as soon as it runs.
        fill();
        parts_.output->restart();
    }
    return true;
}

void MidiPlayer::pause() {
    if (!playing_) return;
    // Must come before playing_ is cleared, since now_position() would then return the old start.
    position_ = now_position();
    playing_ = false;
    if (rendering_) parts_.output->pause();
}

void MidiPlayer::seek(uint32_t ms) {
    if (!open_) return;
    position_ = std::min(ms, length_);
    // A seek leaves the music stopped, and play() has to be called to go on from the new position.
    playing_ = false;
    if (!rendering_) return;
    parts_.output->pause();
    // The queued buffers hold music from the old position, so they are dropped.
    parts_.output->reset();
    const uint64_t us = uint64_t{position_} * 1000;
    chase(us);
    next_frame_ = frame_of(us);
}

std::optional<uint32_t> MidiPlayer::position_ms() {
    if (!open_) return std::nullopt;
    if (!playing_) return position_;
    const uint32_t now = now_position();
    if (now >= length_) {
        // The end: the device stops there and says so once. What is queued
        // plays out; nothing is rendered past the end.
        position_ = length_;
        // Clearing this keeps the next question from posting the notice again.
        playing_ = false;
        parts_.messages.post(MusicDoneMessage{device_});
        return position_;
    }
    if (rendering_) fill();
    return now;
}

void MidiPlayer::dispatch(const MidiEvent& e) {
    if (e.length == 0) {
        synth_->message(e.data);
    } else if (uint64_t{e.data} + e.length <= sequence_.sysex.size()) {
        synth_->sysex(std::span(sequence_.sysex.data() + e.data, e.length));
    }
}

void MidiPlayer::chase(uint64_t us) {
    synth_->reset();
    next_event_ = sequence_.first_event_at(us);
    for (size_t i = 0; i < next_event_; ++i) {
        const MidiEvent& e = sequence_.events[i];
        // Controllers (b), programs (c), channel pressure (d), pitch bend (e) and system exclusive
        // messages pass; note on, note off and key pressure do not.
        const int type = e.length == 0 ? (e.data >> 4 & 0xf) : 0xf;
        // Notes before the position stay silent; what sets up the channels counts.
        if (type == 0xb || type == 0xc || type == 0xd || type == 0xe || type == 0xf) dispatch(e);
    }
}

void MidiPlayer::fill() {
    const uint64_t end_frame = frame_of(sequence_.length_us);
    const std::vector<MidiEvent>& events = sequence_.events;
    for (int slot = 0; slot < WaveOut::kBuffers && next_frame_ < end_frame; ++slot) {
        // A buffer the device still holds must not be overwritten.
        if (!parts_.output->done(slot)) continue;
        const auto n = static_cast<size_t>(std::min<uint64_t>(kBufferFrames, end_frame - next_frame_));
        std::vector<int16_t>& buffer = buffers_[slot];
        buffer.resize(n * 2);
        size_t done = 0;
        while (done < n) {
            while (next_event_ < events.size() &&
                   frame_of(events[next_event_].time_us) <= next_frame_ + done)
                dispatch(events[next_event_++]);
            size_t until = n;
            // Rendering stops at the next event's frame so that it sounds on time. With
            // next_frame_ 4096 and an event at frame 5000, 904 frames are rendered, the event is
            // dispatched, and the other 3192 follow.
            if (next_event_ < events.size())
                until = static_cast<size_t>(
                    std::min<uint64_t>(n, frame_of(events[next_event_].time_us) - next_frame_));
            synth_->render(buffer.data() + done * 2, until - done);
            done = until;
        }
        next_frame_ += n;
        // The samples are the host's 16-bit little-endian words, as the device takes them.
        parts_.output->write(slot, std::span(reinterpret_cast<const uint8_t*>(buffer.data()),
                                             buffer.size() * sizeof(int16_t)));
    }
}

}  // namespace kv
