#pragma once
// Music in files: a standard MIDI file or a RIFF MIDI file read whole at the
// read offset of the read file, and the music's bytes written unchanged at
// the write offset of the write file.
//
// Only the file's frame is checked: a RIFF MIDI file's length (more than its
// 16-byte head, less than 100000000 bytes in all), or a standard
// MIDI file's header and the chain of its track chunks; the events inside
// are the player's to read. A file that fails a check, or whose chunks run
// past its end, gives the empty music, raises the file error flag and leaves
// the read offset where it was; nothing is allocated beyond what the file
// really holds.
#include "audio/audio_media.h"
#include "library/file_state.h"
#include "platform/result.h"

namespace kv {

// The most bytes a music read from a file may have.
constexpr int64_t kLargestMusicFile = 100000000;

Music read_music(FileState& files);
// The same, with the reason when the file holds no music (the flag is raised
// and the offset restored all the same).
Result<Music> read_music_file(FileState& files);
void write_music(FileState& files, const MusicRecord& music);

}  // namespace kv
