// The sequence the MIDI player plays: events merged from every track at
// their times from the file's own tempo map. The corpus files are checked
// against a second, plain reading written here (floating point, every tempo
// change applied as it comes), hand-made files against times worked out by
// hand, and damaged files for what is kept of them.
#include "platform/midi_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/midi_bytes.h"

namespace kv {
namespace {

using namespace test;

std::span<const uint8_t> span_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// --- the plain reading --------------------------------------------------------------

struct PlainReading {
    double length_us = 0;
    std::vector<double> note_on_us;  // every note on of velocity > 0, sorted
};

// Walks a well-formed file's tracks: ticks of tempo changes, note ons and
// track ends; then converts ticks to time by walking the tempo changes.
PlainReading plain_reading(const std::string& f) {
    auto u = [&](size_t i) { return static_cast<uint8_t>(f[i]); };
    const int tracks = u(10) << 8 | u(11);
    const int division = u(12) << 8 | u(13);
    std::map<uint64_t, double> tempo;  // tick -> us per quarter (the last one at a tick)
    std::vector<uint64_t> note_ticks;
    uint64_t end_tick = 0;
    size_t at = 14;
    for (int t = 0; t < tracks; ++t) {
        const size_t length = u(at + 4) << 24 | u(at + 5) << 16 | u(at + 6) << 8 | u(at + 7);
        size_t p = at + 8;
        const size_t end = p + length;
        uint64_t tick = 0;
        int status = 0;
        auto number = [&] {
            uint64_t v = 0;
            while (u(p) & 0x80)
                v = v << 7 | (u(p++) & 0x7f);
            return v << 7 | u(p++);
        };
        while (p < end) {
            tick += number();
            if (u(p) & 0x80) status = u(p++);
            if (status == 0xff) {
                const int type = u(p++);
                const uint64_t n = number();
                if (type == 0x51) tempo[tick] = u(p) << 16 | u(p + 1) << 8 | u(p + 2);
                p += n;
                if (type == 0x2f) break;
                status = 0;
            } else if (status == 0xf0 || status == 0xf7) {
                p += number();
                status = 0;
            } else {
                const int kind = status >> 4;
                if (kind == 0x9 && u(p + 1) > 0) note_ticks.push_back(tick);
                p += (kind == 0xc || kind == 0xd) ? 1 : 2;
            }
        }
        end_tick = std::max(end_tick, tick);
        at = end;
    }
    auto time_of = [&](uint64_t tick) {
        double us = 0, per_quarter = 500000;
        uint64_t from = 0;
        for (const auto& [at_tick, value] : tempo) {
            if (at_tick >= tick) break;
            us += double(at_tick - from) * per_quarter / division;
            from = at_tick;
            per_quarter = value;
        }
        return us + double(tick - from) * per_quarter / division;
    };
    PlainReading r;
    r.length_us = time_of(end_tick);
    for (uint64_t t : note_ticks)
        r.note_on_us.push_back(time_of(t));
    std::sort(r.note_on_us.begin(), r.note_on_us.end());
    return r;
}

std::vector<double> note_ons(const MidiSequence& s) {
    std::vector<double> out;
    for (const MidiEvent& e : s.events)
        if (e.length == 0 && (e.data & 0xf0) == 0x90 && (e.data >> 16) > 0)
            out.push_back(double(e.time_us));
    return out;
}

TEST(MidiSequence, CorpusFilesKeepTheirLengthsAndNoteTimes) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    const char* const files[] = {
        "midi/crimson-default.mid",    "midi/freedink-dance.mid",
        "midi/kobodeluxe-trance1.mid", "midi/octave-audio-c_maj_melody.mid",
        "midi/pianobooster-01-StartWithMiddleC.mid", "midi/pyo-mapleleafrag.mid",
        "midi/sfront-bach.mid",
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string bytes = corpus_file(name);
        const PlainReading plain = plain_reading(bytes);
        Result<MidiSequence> s = read_midi_sequence(span_of(bytes));
        ASSERT_TRUE(s) << s.error();
        EXPECT_NEAR(double(s->length_us), plain.length_us, 2.0);
        EXPECT_EQ(s->length_ms(), static_cast<uint64_t>(std::llround(plain.length_us / 1000)));
        const std::vector<double> ours = note_ons(*s);
        ASSERT_EQ(ours.size(), plain.note_on_us.size());
        ASSERT_FALSE(ours.empty());
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_NEAR(ours[i], plain.note_on_us[i], 2.0) << "note " << i;
        // Events are in time order, and a seek finds the first at its time.
        EXPECT_TRUE(std::is_sorted(s->events.begin(), s->events.end(),
                                   [](const MidiEvent& a, const MidiEvent& b) {
                                       return a.time_us < b.time_us;
                                   }));
        const uint64_t middle = s->length_us / 2;
        const size_t i = s->first_event_at(middle);
        if (i < s->events.size()) {
            EXPECT_GE(s->events[i].time_us, middle);
        }
        if (i > 0) {
            EXPECT_LT(s->events[i - 1].time_us, middle);
        }
    }
}

// --- hand-made files ------------------------------------------------------------------

TEST(MidiSequence, TempoChangesRunningStatusAndTracksInFormat1) {
    // Track 0: tempo 500000 (120 bpm), at tick 192 tempo 250000, end at 384.
    // Track 1: notes at ticks 0, 96 (running status) and 288.
    const std::string conductor = tempo(0, 500000) + tempo(192, 250000) + end_of_track(192);
    const std::string notes = vlq(0) + bytes({0x90, 60, 100}) + vlq(96) + bytes({62, 100}) +
                              vlq(192) + bytes({64, 100}) + end_of_track(0);
    const std::string f = midi_header(1, 2, 96) + track(conductor) + track(notes);
    Result<MidiSequence> s = read_midi_sequence(span_of(f));
    ASSERT_TRUE(s) << s.error();
    // 192 ticks at 500000/96 us = 1 s; 96 more at 250000/96 = 0.25 s; 96 more: 0.25 s.
    EXPECT_EQ(s->length_us, 1500000u);
    EXPECT_EQ(s->length_ms(), 1500u);
    ASSERT_EQ(s->events.size(), 3u);
    EXPECT_EQ(s->events[0].time_us, 0u);
    EXPECT_EQ(s->events[1].time_us, 500000u);
    EXPECT_EQ(s->events[1].data, 0x90u | 62 << 8 | 100 << 16);
    EXPECT_EQ(s->events[2].time_us, 1250000u);
    EXPECT_EQ(s->first_event_at(500001), 2u);
}

TEST(MidiSequence, SmpteDivisionsCountFrames) {
    // 25 frames of 40 ticks: 1000 ticks per second, tempo ignored.
    const std::string events = tempo(0, 1000000) + note(0, 60, 500) + end_of_track(1500);
    const struct {
        int division;
        uint64_t length_us;
    } cases[] = {
        {(0x100 - 25) << 8 | 40, 2000000},
        {(0x100 - 24) << 8 | 10, 2000000 * 1000 / 240},
        {(0x100 - 30) << 8 | 100, 2000000 * 1000 / 3000},
        // 29.97 frames per second.
        {(0x100 - 29) << 8 | 4, uint64_t(2000 * 1001000.0 / 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.division);
        Result<MidiSequence> s = read_midi_sequence(span_of(midi_file(events, c.division)));
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(s->length_us, c.length_us);
    }
    // An unknown frame rate, no ticks per frame and no ticks per quarter are refused.
    for (int division : {(0x100 - 20) << 8 | 40, (0x100 - 25) << 8, 0}) {
        SCOPED_TRACE(division);
        EXPECT_FALSE(read_midi_sequence(span_of(midi_file(events, division))));
    }
}

TEST(MidiSequence, RiffMidiAndSystemMessages) {
    const std::string events = vlq(0) + bytes({0xf0, 5, 0x7e, 0x7f, 9, 1, 0xf7}) +
                               vlq(0) + bytes({0xc0, 5}) + note(96, 60, 96) + end_of_track(0);
    const std::string smf = midi_file(events);
    Result<MidiSequence> s = read_midi_sequence(span_of(riff_midi(smf)));
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(s->events.size(), 4u);
    // The system message without F0 and F7.
    EXPECT_EQ(s->events[0].length, 4u);
    EXPECT_EQ(std::string(s->sysex.begin(), s->sysex.end()), bytes({0x7e, 0x7f, 9, 1}));
    EXPECT_EQ(s->events[1].data, 0xc0u | 5 << 8);
    EXPECT_EQ(s->length_ms(), 1000u);
}

TEST(MidiSequence, DamagedTracksEndWhereTheyBreak) {
    const struct {
        std::string events;
        size_t kept;
        uint64_t length_us;
    } cases[] = {
        // Data with no status before it.
        {vlq(0) + bytes({60, 100}) + note(0, 60, 96), 0, 0},
        // A note cut off by the chunk's end.
        {note(0, 60, 96) + vlq(96) + bytes({0x90, 60}), 2, 1000000},
        // A system message longer than the track.
        {note(0, 60, 96) + vlq(0) + bytes({0xf0}) + vlq(1000) + "ab", 2, 500000},
        // A variable-length number of five bytes.
        {note(0, 60, 96) + bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}), 2, 500000},
        // A status that belongs on a wire, not in a file.
        {note(0, 60, 96) + vlq(0) + bytes({0xf8}) + note(0, 62, 96), 2, 500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        Result<MidiSequence> s = read_midi_sequence(span_of(midi_file(c.events)));
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(s->events.size(), c.kept);
        EXPECT_EQ(s->length_us, c.length_us);
    }
    // A track chunk longer than the file is read as far as the file goes.
    const std::string cut = midi_header(0, 1, 96) + "MTrk" + be32(5000) + note(0, 60, 96);
    Result<MidiSequence> s = read_midi_sequence(span_of(cut));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->events.size(), 2u);
    // No header: refused.
    EXPECT_FALSE(read_midi_sequence(span_of(std::string("MThx") + std::string(20, '\0'))));
    EXPECT_FALSE(read_midi_sequence(span_of("MThd" + be32(2) + "abcdefgh")));
}

TEST(MidiSequence, HugeTimesSaturateInsteadOfOverflowing) {
    // Deltas of 2^28 - 1 ticks at one tick per quarter and the slowest tempo.
    std::string events = tempo(0, 0xffffff);
    for (int i = 0; i < 2000; ++i)
        events += vlq(0x0fffffff) + bytes({0x90, 60, 1});
    Result<MidiSequence> s = read_midi_sequence(span_of(midi_file(events, 1)));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->length_us, TempoMap::kLongest);
    EXPECT_TRUE(std::is_sorted(s->events.begin(), s->events.end(),
                               [](const MidiEvent& a, const MidiEvent& b) {
                                   return a.time_us < b.time_us;
                               }));
}

}  // namespace
}  // namespace kv
