#pragma once
// Small MIDI files made by hand for the tests of the music reader, the
// sequence and the player: a header, tracks of raw event bytes, and the
// fields they are made of (big-endian numbers, variable-length numbers).
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kv::test {

inline std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
inline std::string be16(uint32_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string le32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}
// A variable-length number.
inline std::string vlq(uint32_t v) {
    std::string out(1, static_cast<char>(v & 0x7f));
    while (v >>= 7)
        out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7f)));
    return out;
}
inline std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}
inline std::string track(const std::string& events) {
    return "MTrk" + be32(static_cast<uint32_t>(events.size())) + events;
}
// A header of `tracks` tracks; the tracks follow.
inline std::string midi_header(int format, int tracks, int division) {
    return "MThd" + be32(6) + be16(format) + be16(tracks) + be16(division);
}
inline std::string tempo(uint32_t delta, uint32_t us_per_quarter) {
    return vlq(delta) + bytes({0xff, 0x51, 3}) +
           bytes({static_cast<int>(us_per_quarter >> 16), static_cast<int>(us_per_quarter >> 8 & 0xff),
                  static_cast<int>(us_per_quarter & 0xff)});
}
inline std::string end_of_track(uint32_t delta) {
    return vlq(delta) + bytes({0xff, 0x2f, 0});
}
// A note of `ticks` on channel 0: note on, then (under running status) a
// note on of velocity 0.
inline std::string note(uint32_t delta, int key, uint32_t ticks) {
    return vlq(delta) + bytes({0x90, key, 100}) + vlq(ticks) + bytes({key, 0});
}
// A format 0 file of one track.
inline std::string midi_file(const std::string& events, int division = 96) {
    return midi_header(0, 1, division) + track(events);
}
inline std::string riff_midi(const std::string& smf) {
    return "RIFF" + le32(static_cast<uint32_t>(12 + smf.size())) + "RMIDdata" +
           le32(static_cast<uint32_t>(smf.size())) + smf;
}

}  // namespace kv::test
