#pragma once
// Sounds in files: a WAV or MP3 file read at the read offset of the read
// file, and a WAV file written at the write offset of the write file.
//
// Files are outside data. A file that holds neither a usable WAV nor an MP3
// gives the empty sound, raises the file error flag and leaves the read
// offset where it was; nothing is allocated beyond what the file really holds.
#include "audio/audio_media.h"
#include "library/file_state.h"
#include "platform/result.h"

namespace kv {

Sound read_sound(FileState& files);
// The same, with the reason when the file holds no sound (the flag is raised
// and the offset restored all the same).
Result<Sound> read_sound_file(FileState& files);
void write_sound(FileState& files, const SoundRecord& sound);

// The frame header that opens an MP3 stream (4 bytes, byte 0 first).
struct MpegFrameHeader {
    int32_t version = 1;  // 1, 2, or 25 for MPEG 2.5
    int32_t rate = 0;     // samples per second
    int32_t bytes_per_second = 0;
    int32_t channels = 0;
};
// False unless the bytes are a layer III frame header with a known rate and
// a bit rate other than free format.
bool parse_mpeg_frame_header(const uint8_t* b, MpegFrameHeader& out);

// The 30-byte format header that describes an MPEG layer 3 stream.
constexpr int32_t kMpegFormatHeaderBytes = 30;
void make_mpeg_format_header(const MpegFrameHeader& h, uint8_t* out);

}  // namespace kv
