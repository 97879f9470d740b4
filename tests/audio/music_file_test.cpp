// Music read from and written to the program's files: the MIDI files of the
// media corpus, RIFF MIDI files, and damaged or hostile files, which give the
// empty music with the file error flag and the read offset where it was.
#include "audio/music_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/corpus.h"
#include "support/midi_bytes.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

using test::be32, test::midi_file, test::midi_header, test::note, test::end_of_track, test::track;

// The paths are relative to the media corpus and are resolved by corpus_file().
const char* const kCorpusMidi[] = {
    "midi/crimson-default.mid",     "midi/freedink-dance.mid",
    "midi/kobodeluxe-trance1.mid",  "midi/octave-audio-c_maj_melody.mid",
    "midi/pianobooster-01-StartWithMiddleC.mid", "midi/pyo-mapleleafrag.mid",
    "midi/sfront-bach.mid",
};

class MusicFiles : public ::testing::Test {
  protected:
    // Reads a music from `bytes` behind five bytes of something else.
    Music read(const std::string& bytes) {
        // The bytes on both sides make the reader begin at the read offset and find the end of the
        // music from its own lengths, not from the end of the file.
        tree.write("in.bin", "12345" + bytes + "tail");
        files.set_read_name(tree.path("in.bin"));
        files.set_read_offset(5);
        // The flag is cleared so that what a test sees afterwards comes from this read and not
        // from an earlier one in the same loop.
        files.set_error(false);
        return read_music(files);
    }
    test::TempTree tree;
    FileState files;
};

TEST_F(MusicFiles, CorpusFilesAreReadWholeAndWrittenBackUnchanged) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    for (const char* name : kCorpusMidi) {
        SCOPED_TRACE(name);
        const std::string bytes = test::corpus_file(name);
        Music m = read(bytes);
        EXPECT_FALSE(files.error());
        // The size must be right before the bytes are compared: memcmp reads bytes.size() bytes
        // from the music and would run past a shorter one.
        ASSERT_EQ(m->size, static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(std::memcmp(m->data, bytes.data(), bytes.size()), 0);
        // The offset moves on by the length of the music alone, leaving it at the first byte of
        // "tail".
        EXPECT_EQ(files.read_offset(), 5 + static_cast<int64_t>(bytes.size()));

        files.set_write_name(tree.path("out.mid"));
        write_music(files, *m.get());
        files.flush();
        EXPECT_EQ(tree.read("out.mid"), bytes);
        files.set_write_name("");
        // Without the removal, the next round would find the output of this one already there.
        std::remove(tree.path("out.mid").c_str());
    }
}

TEST_F(MusicFiles, OnlyTheChunksOfTheFileAreTaken) {
    // A standard MIDI file ends with its last track, whatever follows; a
    // RIFF MIDI file at its RIFF length.
    const std::string smf = midi_file(note(0, 60, 96) + end_of_track(0));
    Music m = read(smf + "more bytes after the file");
    EXPECT_FALSE(files.error());
    // The length is given explicitly because MIDI data contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->data), m->size), smf);

    const std::string riff = test::riff_midi(smf);
    m = read(riff + "after");
    EXPECT_FALSE(files.error());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->data), m->size), riff);
    EXPECT_EQ(files.read_offset(), 5 + static_cast<int64_t>(riff.size()));
}

TEST_F(MusicFiles, DamagedAndHostileFilesGiveTheEmptyMusic) {
    const std::string one_track = track(note(0, 60, 96) + end_of_track(0));
    // The RIFF length does not count its own first 8 bytes: 99999992 makes 100000000 in all, and 8
    // makes 16, just "RIFF", the length and "RMIDdata". The WAVE case has a matching length (20 +
    // 8 = 28 bytes), so only its form type rules it out. The track length 0xffffff00 would be -256
    // as a signed 32-bit number.
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "too short"},
        {"just some text, long enough to be looked at", "neither MIDI nor RIFF MIDI"},
        {midi_header(1, 0, 96), "no tracks"},
        {midi_header(1, 1001, 96) + one_track, "more than 1000 tracks"},
        {midi_header(1, 2, 96) + one_track, "a track missing"},
        {midi_header(1, 2, 96) + one_track + "MTrx" + be32(0), "a chunk that is no track"},
        {midi_header(0, 1, 96) + "MTrk" + be32(1000) + "short", "a track past the end"},
        {midi_header(0, 1, 96) + "MTrk" + be32(0xffffff00), "a track of 4 GB"},
        {midi_header(0, 1, 96).substr(0, 14) + "MTrk", "a track head cut short"},
        {"RIFF" + test::le32(99999992) + "RMIDdata" + std::string(8, '\0'), "a RIFF of 100 MB"},
        {"RIFF" + test::le32(5000) + "RMIDdata" + std::string(8, '\0'), "a RIFF past the end"},
        {"RIFF" + test::le32(0) + "RMIDdata" + std::string(8, '\0'), "a RIFF shorter than its head"},
        {"RIFF" + test::le32(8) + "RMIDdata" + std::string(8, '\0'), "a RIFF of its head alone"},
        {"RIFF" + test::le32(20) + "WAVEfmt " + std::string(12, '\0'), "RIFF but no MIDI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Music m = read(c.bytes);
        EXPECT_TRUE(m.is_empty_value());
        EXPECT_TRUE(files.error());
        // A refused file does not use up any input: the offset still points at its first byte.
        EXPECT_EQ(files.read_offset(), 5);
    }
    // 1000 tracks are still a music.
    std::string many = midi_header(1, 1000, 96);
    // The tracks hold nothing but their end, which keeps the music small while its count stands
    // exactly at the limit; 1001 is refused above.
    for (int i = 0; i < 1000; ++i)
        many += track(end_of_track(0));
    Music m = read(many);
    EXPECT_FALSE(files.error());
    EXPECT_EQ(m->size, static_cast<int32_t>(many.size()));
}

// This calls read_music() directly, because the fixture's read() would first create a file to
// read.
TEST_F(MusicFiles, AMissingReadFileRaisesTheFlag) {
    files.set_read_name(tree.path("none.mid"));
    Music m = read_music(files);
    EXPECT_TRUE(m.is_empty_value());
    EXPECT_TRUE(files.error());
}

}  // namespace
}  // namespace kv
