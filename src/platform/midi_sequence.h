#pragma once
// A MIDI file as a sequencer plays it: the channel messages and system
// exclusive messages of every track merged into one list in time order, each
// at its time in microseconds from the start, and the length of the whole.
// Times come from the file's own tempo map (tempo changes in any track apply
// to every track), or from its SMPTE frame rate, where tempo has no say.
//
// Standard MIDI files (format 0, 1 and 2; a format 2 file's tracks are played
// together like a format 1 file's) and RIFF MIDI files, which wrap one.
// The file is outside data: a track that runs past its chunk or the file, or
// that holds a byte no event can begin with, ends there; the events before
// stay. Only a file without a usable header is refused.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.h"

namespace kv {

struct MidiEvent {
    uint64_t time_us;
    // A channel message: status | data 1 << 8 | data 2 << 16 (length 0).
    // A system exclusive message: the offset of its bytes in `sysex`.
    uint32_t data;
    uint32_t length;  // bytes of a system exclusive message, without F0 and F7
};

// Ticks to microseconds. Quarter-note divisions follow the tempo changes
// (500000 us per quarter until the first); SMPTE divisions count frames of
// 24, 25, 29.97 (written -29) or 30 per second.
class TempoMap {
  public:
    struct Change {
        uint64_t tick;
        uint32_t us_per_quarter;
    };
    // `division` as the header holds it; false when it is none the file
    // format knows (0 ticks, or an unknown frame rate).
    bool set_division(uint16_t division);
    // The changes in any order; the later of two at one tick wins.
    void set_changes(std::vector<Change> changes);
    uint64_t microseconds(uint64_t tick) const;

    // Times saturate here (about 285 years), so no file can overflow them.
    static constexpr uint64_t kLongest = uint64_t{1} << 53;

  private:
    struct Segment {
        uint64_t tick;
        uint64_t us;
        uint32_t us_per_quarter;
    };
    uint32_t ticks_per_quarter_ = 0;
    // SMPTE: microseconds per tick = numerator / denominator.
    uint64_t smpte_numerator_ = 0;
    uint64_t smpte_denominator_ = 0;
    std::vector<Segment> segments_;
};

struct MidiSequence {
    std::vector<MidiEvent> events;  // in time order; equal times keep track order
    std::vector<uint8_t> sysex;
    uint64_t length_us = 0;  // the last track's end (its end-of-track event)

    // The length in whole milliseconds, rounded to the nearest.
    uint64_t length_ms() const { return (length_us + 500) / 1000; }
    // The index of the first event at or after `us`.
    size_t first_event_at(uint64_t us) const;
};

// A sequence holds at most this many events; a file with more is refused
// (real music has a few hundred thousand at most).
constexpr size_t kMostMidiEvents = size_t{1} << 23;

Result<MidiSequence> read_midi_sequence(std::span<const uint8_t> file);

}  // namespace kv
