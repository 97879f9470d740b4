// Fuzzes the reading of music from the read file and the sequence that the
// MIDI player makes of it, with damaged and made-up MIDI and RIFF MIDI
// files. Input: the file's bytes.
// Checks that a refused file gives the empty music with the error flag and
// the read offset back at the start; that an accepted one holds no more than
// the file; and that its sequence, when it has one, keeps every event in
// time order, within its length, with system messages inside their bytes.
#include <cstdlib>
#include <span>

#include "audio/music_file.h"
#include "platform/midi_sequence.h"
#include "sound_harness.h"

namespace kv {

int fuzz_music_file(const uint8_t* data, std::size_t size) {
    const int fd = fuzz_input_file();
    check(fd >= 0 && ftruncate(fd, 0) == 0);
    check(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    FileState files;
    files.set_read_name("/proc/self/fd/" + std::to_string(fd));
    Music m = read_music(files);
    if (files.error()) {
        check(m.is_empty_value() && files.read_offset() == 0);
    } else {
        check(m->size > 16 && static_cast<std::size_t>(m->size) <= size);
        check(files.read_offset() == m->size);
    }
    // The sequence is read from whatever the file holds, accepted or not:
    // the player reads it from a file of its own.
    Result<MidiSequence> s = read_midi_sequence(std::span(data, size));
    if (!s) return 0;
    uint64_t last = 0;
    for (const MidiEvent& e : s->events) {
        check(e.time_us >= last && e.time_us <= s->length_us);
        last = e.time_us;
        if (e.length) check(uint64_t{e.data} + e.length <= s->sysex.size());
    }
    check(s->length_us <= TempoMap::kLongest);
    if (!s->events.empty()) check(s->first_event_at(s->length_us / 2) <= s->events.size());
    return 0;
}

}  // namespace kv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return kv::fuzz_music_file(data, size);
}
