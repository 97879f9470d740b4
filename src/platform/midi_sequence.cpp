/*
 * Turns the bytes of a MIDI file into one list of events stamped in microseconds. The container is
 * taken off first, then each track chunk is read into a shared collection of events, tempo changes
 * and exclusive bytes, with places still counted in ticks. Times can be worked out only after the
 * last track is read, because a tempo change in one track bears on the others too. The tempo map
 * is therefore built at that point, the events are sorted by tick, and each tick is converted.
 */
#include "platform/midi_sequence.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

uint32_t big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t big16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// x * num / den without overflow, saturated at TempoMap::kLongest.
uint64_t scaled(uint64_t x, uint64_t num, uint64_t den) {
    const unsigned __int128 v = static_cast<unsigned __int128>(x) * num / den;
    return v > TempoMap::kLongest ? TempoMap::kLongest : static_cast<uint64_t>(v);
}

// One track's bytes, read event by event.
class TrackReader {
  public:
    TrackReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

    bool at_end() const { return at_ >= n_; }
    // A variable-length number of at most four bytes; false past the end or
    // for a longer one.
    bool number(uint32_t& out) {
        // Each byte gives seven bits, highest first, and a set top bit means that another follows:
        // 81 48 is 1 << 7 | 0x48, which is 200.
        out = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ >= n_) return false;
            const uint8_t b = p_[at_++];
            out = out << 7 | (b & 0x7f);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool byte(uint8_t& out) {
        if (at_ >= n_) return false;
        out = p_[at_++];
        return true;
    }
    // `length` bytes from here; false when the track has fewer.
    bool take(uint32_t length, const uint8_t*& out) {
        // at_ never passes n_, so the subtraction cannot wrap, whatever length the file claims.
        if (length > n_ - at_) return false;
        out = p_ + at_;
        at_ += length;
        return true;
    }

  private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

struct TickEvent {
    uint64_t tick;
    MidiEvent event;  // time_us filled once the tempo map is known
};

// What the tracks leave together. Exclusive events point into the one sysex pool by offset, so the
// pool may grow and the events may be sorted without breaking them.
struct Tracks {
    std::vector<TickEvent> events;
    std::vector<TempoMap::Change> tempo;
    std::vector<uint8_t> sysex;
    uint64_t end_tick = 0;
    bool too_many = false;
};

// Reads the events of one track until its end-of-track event, its end, or a
// byte that cannot begin an event.
void read_track(const uint8_t* p, size_t n, Tracks& out) {
    TrackReader in(p, n);
    uint64_t tick = 0;
    uint8_t running = 0;
    while (!in.at_end()) {
        uint32_t delta;
        if (!in.number(delta)) break;
        tick += delta;
        uint8_t status;
        if (!in.byte(status)) break;
        // Noted before the event is looked at, so the delta before an end-of-track event counts
        // and silence at the end belongs to the length.
        out.end_tick = std::max(out.end_tick, tick);
        if (status < 0xf0) {  // a channel message, or its data under running status
            uint8_t first = status;
            // Under running status the byte just read is already the first data byte: after 90 3C
            // 64, an event 40 64 is another 90 message.
            if (status < 0x80) {
                if (!running) break;  // data with no status before it
                status = running;
            } else {
                running = status;
                if (!in.byte(first)) break;
            }
            const int type = status >> 4;
            uint8_t second = 0;
            // Program changes and channel pressure carry one data byte, so reading a second would
            // eat the next delta.
            if (type != 0xc && type != 0xd && !in.byte(second)) break;
            if (out.events.size() >= kMostMidiEvents) {
                out.too_many = true;
                return;
            }
            // Status 90 with data 3C and 64 becomes 0x643C90. The masks keep a bad data byte from
            // spilling into its neighbour.
            const uint32_t data = status | uint32_t{first & 0x7fu} << 8 | uint32_t{second & 0x7fu} << 16;
            out.events.push_back({tick, {0, data, 0}});
            continue;
        }
        running = 0;  // system and meta events end running status
        uint32_t length;
        const uint8_t* bytes;
        if (status == 0xf0 || status == 0xf7) {
            if (!in.number(length) || !in.take(length, bytes)) break;
            // The synthesiser takes the message without F0 and the final F7.
            uint32_t body = length;
            // Only a final F7 is cut off; a message without one is kept whole.
            if (body > 0 && bytes[body - 1] == 0xf7) --body;
            // The packet's bytes are already taken, so reading goes on at the next event.
            if (status == 0xf7 || body == 0) continue;  // continuation and escape packets
            if (out.events.size() >= kMostMidiEvents) {
                out.too_many = true;
                return;
            }
            out.events.push_back({tick, {0, static_cast<uint32_t>(out.sysex.size()), body}});
            out.sysex.insert(out.sysex.end(), bytes, bytes + body);
            continue;
        }
        if (status != 0xff) break;  // no other status belongs in a file
        uint8_t type;
        if (!in.byte(type) || !in.number(length) || !in.take(length, bytes)) break;
        if (type == 0x2f) return;  // end of track
        // The bytes 07 A1 20 are 500000 us per quarter. A tempo of 0 is ignored and leaves the one
        // before in force; other meta events are passed over by their length.
        if (type == 0x51 && length >= 3) {
            const uint32_t tempo = uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2];
            if (tempo > 0) out.tempo.push_back({tick, tempo});
        }
    }
}

// The standard MIDI file inside a RIFF MIDI file, or the bytes themselves.
std::span<const uint8_t> unwrapped(std::span<const uint8_t> file) {
    if (file.size() < 20 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "RMID", 4) != 0)
        return file;
    // The chunks begin after RIFF, the size and RMID, four bytes each.
    size_t at = 12;
    while (file.size() - at >= 8) {
        const uint8_t* chunk = file.data() + at;
        const uint32_t length = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | uint32_t{chunk[7]} << 24;
        const size_t body = std::min<size_t>(length, file.size() - at - 8);
        if (std::memcmp(chunk, "data", 4) == 0) return file.subspan(at + 8, body);
        // RIFF chunks of odd length are followed by a pad byte.
        at += 8 + body + (body & 1);
        // The pad byte can carry `at` one past the end, where the unsigned subtraction in the
        // loop's condition would wrap.
        if (at > file.size()) break;
    }
    // With no data chunk the result is empty, and the caller refuses it for want of an MThd.
    return {};
}

}  // namespace

bool TempoMap::set_division(uint16_t division) {
    // Both kinds are cleared, because microseconds() tells them apart by which denominator is
    // nonzero.
    ticks_per_quarter_ = 0;
    smpte_numerator_ = smpte_denominator_ = 0;
    if (!(division & 0x8000)) {
        if (division == 0) return false;
        ticks_per_quarter_ = division;
        return true;
    }
    // The high byte is the negated frame rate. For E7 28 it is -25 with 40 ticks per frame, so a
    // tick lasts 1000000 / (40 * 25) = 1000 us.
    const int fps = -static_cast<int8_t>(division >> 8);
    const uint32_t per_frame = division & 0xff;
    if (per_frame == 0) return false;
    switch (fps) {
        case 24:
        case 25:
        case 30:
            smpte_numerator_ = 1000000;
            smpte_denominator_ = uint64_t{per_frame} * static_cast<uint64_t>(fps);
            return true;
        case 29:  // 30 frames with drop-frame numbering: 29.97 frames per second
            smpte_numerator_ = 1001000;
            smpte_denominator_ = uint64_t{per_frame} * 30;
            return true;
        default:
            return false;
    }
}

void TempoMap::set_changes(std::vector<Change> changes) {
    // Stable, so that of two changes at one tick the later one stays last and overwrites the other
    // below.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.tick < b.tick; });
    // The first segment is always at tick 0, which microseconds() relies on to find a segment for
    // every tick.
    segments_.assign(1, {0, 0, 500000});
    for (const Change& c : changes) {
        Segment& last = segments_.back();
        if (c.tick == last.tick) {
            last.us_per_quarter = c.us_per_quarter;
            continue;
        }
        // The new segment starts where the ones so far put its tick, so the division must be set
        // before the changes. At 480 ticks per quarter, a change at tick 960 to 250000 starts at
        // 1000000 us, and tick 1440 then falls at 1250000 us.
        const uint64_t us = microseconds(c.tick);
        segments_.push_back({c.tick, us, c.us_per_quarter});
    }
}

uint64_t TempoMap::microseconds(uint64_t tick) const {
    if (smpte_denominator_) return scaled(tick, smpte_numerator_, smpte_denominator_);
    if (!ticks_per_quarter_) return 0;
    if (segments_.empty()) return scaled(tick, 500000, ticks_per_quarter_);
    // Finds the first segment that starts after the tick; the one before it holds the tick.
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](uint64_t t, const Segment& s) { return t < s.tick; });
    const Segment& s = *(after - 1);
    const uint64_t more = scaled(tick - s.tick, s.us_per_quarter, ticks_per_quarter_);
    return std::min(s.us + more, kLongest);
}

size_t MidiSequence::first_event_at(uint64_t us) const {
    // A binary search, which needs the events in time order as read_midi_sequence() leaves them.
    auto it = std::lower_bound(events.begin(), events.end(), us,
                               [](const MidiEvent& e, uint64_t t) { return e.time_us < t; });
    return static_cast<size_t>(it - events.begin());
}

Result<MidiSequence> read_midi_sequence(std::span<const uint8_t> file) {
    const std::span<const uint8_t> smf = unwrapped(file);
    // 14 bytes are the chunk's 8-byte head and the 6 header bytes read below.
    if (smf.size() < 14 || std::memcmp(smf.data(), "MThd", 4) != 0)
        return failure("not a standard MIDI file (no MThd header)");
    const uint32_t header_length = big32(smf.data() + 4);
    if (header_length < 6) return failure("the MIDI header is shorter than 6 bytes");
    const uint16_t track_count = big16(smf.data() + 10);
    TempoMap map;
    if (!map.set_division(big16(smf.data() + 12)))
        return failure("the MIDI header gives no usable time division");

    Tracks tracks;
    // The header's own length is followed, so a longer header is skipped whole; 64 bits keep the
    // sum from wrapping.
    uint64_t at = 8 + uint64_t{header_length};
    // Ends at the announced number of tracks or at the end of the data. Chunks of other kinds are
    // stepped over and not counted.
    for (uint32_t found = 0; found < track_count && at + 8 <= smf.size();) {
        const uint8_t* chunk = smf.data() + at;
        // A chunk that claims more bytes than remain is cut to what is there.
        const uint64_t body = std::min<uint64_t>(big32(chunk + 4), smf.size() - at - 8);
        if (std::memcmp(chunk, "MTrk", 4) == 0) {
            read_track(chunk + 8, static_cast<size_t>(body), tracks);
            if (tracks.too_many) return failure("more MIDI events than a music may hold");
            ++found;
        }
        at += 8 + body;
    }

    map.set_changes(std::move(tracks.tempo));
    MidiSequence out;
    out.sysex = std::move(tracks.sysex);
    // Events at one tick keep the order of their tracks and their order within each, so a program
    // change stays ahead of the note it is meant for.
    std::stable_sort(tracks.events.begin(), tracks.events.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    out.events.reserve(tracks.events.size());
    for (TickEvent& e : tracks.events) {
        e.event.time_us = map.microseconds(e.tick);
        out.events.push_back(e.event);
    }
    out.length_us = map.microseconds(tracks.end_tick);
    return out;
}

}  // namespace kv
