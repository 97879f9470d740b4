/*
 * Reads a whole MIDI file from the read offset into a music record, and writes a record's bytes
 * out. The total size is found first, from the RIFF length or by walking the track chunks, and
 * compared with what the file has left; only then is a record allocated and filled by one read
 * from the start. A failed check leaves through one lambda that raises the flag and restores the
 * offset.
 */
#include "audio/music_file.h"

#include <cstring>

#include "platform/bytes.h"

namespace kv {

namespace {

// MIDI stores its lengths high byte first: 00 00 01 2C gives 300.
uint32_t big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

constexpr int64_t kMidiHeaderBytes = 14;
constexpr int32_t kMostTracks = 1000;

}  // namespace

Music read_music(FileState& files) {
    Result<Music> m = read_music_file(files);
    return m ? std::move(*m) : Music();
}

Result<Music> read_music_file(FileState& files) {
    const int64_t start = files.read_offset();
    const int64_t file_size = files.read_file_size();
    auto fail = [&](std::string why) -> Result<Music> {
        files.raise_error();
        files.set_read_offset(start);
        return failure(std::move(why));
    };
    if (!files.read_file_open()) return fail("the read file cannot be opened");
    const int64_t available = file_size - start;
    if (available < 16) return fail("too short for a MIDI file");
    uint8_t head[16];
    files.read_block(head, sizeof head);

    int64_t total = 0;
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMIDdata", 8) == 0) {
        // The RIFF length leaves out its own first 8 bytes, so a field of 92 means 100 bytes in
        // all.
        total = int64_t{load_u32(head + 4)} + 8;
        if (total >= kLargestMusicFile) return fail("a RIFF MIDI file of 100000000 bytes or more");
        // Its length must cover the head just read and some data behind it.
        if (total <= 16) return fail("a RIFF MIDI file too short for its own head");
    } else if (std::memcmp(head, "MThd", 4) == 0) {
        const int32_t tracks = head[10] << 8 | head[11];
        if (tracks < 1 || tracks > kMostTracks) return fail("a MIDI file with no tracks or more than 1000");
        int64_t at = start + kMidiHeaderBytes;
        for (int32_t i = 0; i < tracks; ++i) {
            uint8_t chunk[8];
            if (file_size - at < 8) return fail("the MIDI file ends before its last track");
            files.set_read_offset(at);
            files.read_block(chunk, sizeof chunk);
            if (std::memcmp(chunk, "MTrk", 4) != 0) return fail("a chunk other than MTrk among the tracks");
            // A track with 300 data bytes moves on by 308. The 64-bit sum cannot overflow within
            // 1000 tracks.
            at += 8 + int64_t{big32(chunk + 4)};
            if (at - start > kLargestMusicFile) return fail("a MIDI file of more than 100000000 bytes");
        }
        total = at - start;
        if (total <= 16) return fail("a MIDI file without track data");
    } else {
        return fail("neither a standard MIDI file nor a RIFF MIDI file");
    }
    // The loop only ensures that chunk heads lie within the file; a last track with too little
    // data is caught here.
    if (total > available) return fail("the MIDI file's chunks run past its end");
    files.set_read_offset(start);
    Music m = new_music(static_cast<int32_t>(total));
    files.read_block(m->owned, static_cast<size_t>(total));
    return m;
}

void write_music(FileState& files, const MusicRecord& music) {
    files.write_block(music.data, static_cast<size_t>(music.size));
}

}  // namespace kv
