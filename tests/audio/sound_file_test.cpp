// Sounds read from and written to the program's files: real WAV and MP3
// files of the media corpus, damaged files, and the codecs that make PCM of
// compressed ones.
#include "audio/sound_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/sound_ops.h"
#include "platform/codecs/sound_codecs.h"
#include "support/corpus.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

// Reads little-endian. The top byte is widened to unsigned before the shift, because as an int a
// byte of 0x80 or more would be shifted into the sign bit.
uint32_t u32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// For compressed sounds `size` counts the kept format header as well as the sample data; for PCM
// `header_size` is 0 and `size` is samples alone.
struct Expected {
    const char* file;
    int32_t format, rate, channels, bits, header_size, size;
};

TEST(SoundFiles, RealWavFilesLoadWithTheirFields) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    const Expected cases[] = {
        // PCM rates snap to 11025, 22050 or 44100.
        {"wav/xboard-woodthunk.wav", 1, 22050, 1, 8, 0, 1841},
        {"wav/xboard-gong.wav", 1, 11025, 1, 8, 0, 42028},
        {"wav/starvoyager-17.wav", 1, 11025, 2, 8, 0, 3978},
        {"wav/meritous-circuitrelease.wav", 1, 11025, 2, 8, 0, 8952},
        {"wav/cpython-pluck-pcm8.wav", 1, 11025, 2, 8, 0, 6614},
        {"wav/cpython-pluck-pcm24.wav", 1, 11025, 2, 16, 0, 19842 / 3 * 2},
        {"wav/crimson-error.wav", 1, 22050, 1, 16, 0, 17076},
        {"wav/octave-audio-sample.wav", 1, 22050, 1, 16, 0, 34760},
        {"wav/alsa-Front_Center.wav", 1, 44100, 1, 16, 0, 137090},
        // Compressed formats keep their fields, behind their format header.
        {"wav/scipy-test-44100Hz-2ch-32bit-float-le.wav", 3, 44100, 2, 32, 18, 18 + 3528},
        {"wav/scipy-test-8000Hz-le-1ch-1byte-ulaw.wav", 7, 8000, 1, 8, 20, 20 + 9},
        {"wav/gentle-X.wav", 7, 8000, 1, 8, 18, 18 + 4394},
        {"wav/enigma-st-metal.wav", 2, 11025, 1, 4, 50, 50 + 1280},
        {"wav/pygame-secosmic_lo.wav", 2, 11025, 1, 4, 50, 50 + 18432},
        {"wav/holotz-HCObjectAcquired.wav", 2, 22050, 2, 4, 50, 50 + 24576},
        {"wav/sdl2-sample.wav", 2, 22050, 1, 4, 50, 50 + 121856},
        {"wav/ksirk-roll.wav", 17, 8000, 2, 4, 20, 20 + 27897},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        FileState files;
        files.set_read_name(test::corpus_path(c.file));
        Sound s = read_sound(files);
        EXPECT_FALSE(files.error());
        EXPECT_EQ(s->format, c.format);
        EXPECT_EQ(s->rate, c.rate);
        EXPECT_EQ(s->channels, c.channels);
        EXPECT_EQ(s->bits, c.bits);
        EXPECT_EQ(s->header_size, c.header_size);
        EXPECT_EQ(s->size, c.size);
        if (c.header_size > 0) {
            EXPECT_EQ(u16(s->data), c.format);
            EXPECT_EQ(u16(s->data + 16), c.header_size - 18);  // the extra-bytes count
        }
    }
}

TEST(SoundFiles, CompressedWavDataBecomePcm) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    struct Case {
        const char* file;
        int32_t rate, channels, frames;  // frames: the file's fact chunk
    } cases[] = {
        {"wav/enigma-st-metal.wav", 11025, 1, 2440},
        {"wav/holotz-HCObjectAcquired.wav", 22050, 2, 23262},
        {"wav/gentle-X.wav", 8000, 1, 4394},
        {"wav/scipy-test-8000Hz-le-1ch-1byte-ulaw.wav", 8000, 1, 9},
        {"wav/ksirk-roll.wav", 8000, 2, 27512},
        {"wav/scipy-test-44100Hz-2ch-32bit-float-le.wav", 44100, 2, 441},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FileState files;
        files.set_read_name(test::corpus_path(c.file));
        Sound s = read_sound(files);
        ensure_pcm(s);
        EXPECT_EQ(s->format, 1);
        EXPECT_EQ(s->bits, 16);
        EXPECT_EQ(s->header_size, 0);
        EXPECT_EQ(s->rate, c.rate);
        EXPECT_EQ(s->channels, c.channels);
        // ADPCM blocks may decode a few frames past the count the file states.
        EXPECT_GE(s->size, c.frames * 2 * c.channels);
        EXPECT_LE(s->size, (c.frames + 1024) * 2 * c.channels);
        int nonzero = 0;
        for (int32_t i = 0; i < s->size; i += 2)
            nonzero += (s->data[i] | s->data[i + 1]) != 0;
        EXPECT_GT(nonzero, 0);
    }
}

// Float samples in a header without a block align, cut inside a frame and fed
// a few bytes at a time: only whole frames come out, so the left channel
// stays left (a half frame would swap the channels of all that follows), and
// a float of 0.5 is half of full scale.
TEST(SoundFiles, DecodedStreamsKeepWholeFramesWhateverTheHeaderSays) {
    const uint8_t header[16] = {3, 0, 2, 0, 0x44, 0xac, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0};
    std::vector<uint8_t> data;
    for (int frame = 0; frame < 40; ++frame)
        for (const float v : {0.5f, -0.5f}) {
            uint8_t b[4];
            std::memcpy(b, &v, 4);
            data.insert(data.end(), b, b + 4);
        }
    data.resize(data.size() - 3);  // the last frame cut short

    std::unique_ptr<StreamDecoder> stream = open_stream_decoder(header);
    ASSERT_TRUE(stream);
    std::vector<int16_t> fed;
    for (size_t at = 0; at < data.size(); at += 3)
        stream->feed(std::span(data).subspan(at, std::min<size_t>(3, data.size() - at)), fed);
    std::vector<int16_t> whole;
    ASSERT_TRUE(decode_sound(header, data, {44100, 2, 16}, whole));
    for (const std::vector<int16_t>* out : {&fed, &whole}) {
        ASSERT_EQ(out->size(), 39u * 2);
        for (size_t i = 0; i < out->size(); i += 2) {
            EXPECT_NEAR((*out)[i], 16384, 1) << i;
            EXPECT_NEAR((*out)[i + 1], -16384, 1) << i;
        }
    }
}

TEST(SoundFiles, RealMp3FilesLoadWithTheirFrameHeader) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    struct Case {
        const char* file;
        int32_t rate, channels, file_size;
        bool id3v1;
        int32_t frame_samples;  // 576 for MPEG 1, 288 for MPEG 2 and 2.5
    } cases[] = {
        {"mp3/basic256-beep.mp3", 44100, 2, 10437, true, 576},
        {"mp3/novnc-bell.mp3", 44100, 2, 4531, false, 576},  // opens with an ID3v2 tag
        {"mp3/scratch-WaterDrop.mp3", 44100, 1, 2844, true, 576},
        {"mp3/scratch-Slurp.mp3", 22050, 1, 18434, true, 288},
        {"mp3/emacspeak-pwd.mp3", 24000, 2, 7296, false, 288},
        {"mp3/taglib-rare_frames.mp3", 44100, 2, 8320, true, 576},
        {"mp3/mp3tag-empty.mp3", 8000, 1, 360, false, 288},  // MPEG 2.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FileState files;
        files.set_read_name(test::corpus_path(c.file));
        Sound s = read_sound(files);
        EXPECT_FALSE(files.error());
        EXPECT_EQ(s->format, 85);
        EXPECT_EQ(s->bits, 0);
        EXPECT_EQ(s->rate, c.rate);
        EXPECT_EQ(s->channels, c.channels);
        EXPECT_EQ(s->header_size, 30);
        EXPECT_EQ(s->size, 30 + c.file_size - (c.id3v1 ? 128 : 0));
        EXPECT_EQ(files.read_offset(), c.file_size);
        const uint8_t* h = s->data;
        EXPECT_EQ(u16(h), 85);
        EXPECT_EQ(u16(h + 2), c.channels);
        EXPECT_EQ(u32(h + 4), static_cast<uint32_t>(c.rate));
        const uint32_t per_second = u32(h + 8);
        EXPECT_EQ(per_second % 1000, 0u);
        EXPECT_GT(per_second, 0u);
        EXPECT_EQ(u16(h + 16), 12);
        EXPECT_EQ(u16(h + 24), c.frame_samples * per_second * c.channels / c.rate);
        EXPECT_EQ(u16(h + 28), 1393);

        Sound decoded = s;
        ensure_pcm(decoded);
        EXPECT_EQ(decoded->format, 1);
        EXPECT_EQ(decoded->rate, c.rate);
        EXPECT_EQ(decoded->channels, c.channels);
        EXPECT_GT(decoded->size, 0);
    }
}

// One FileState serves all reads of a test, so a test can inspect the error flag and read offset
// that the last read left behind.
class SoundFileBytes : public ::testing::Test {
  protected:
    // Reads a sound from `bytes` behind a 5-byte prefix, starting after it.
    Sound read(const std::string& bytes) {
        tree.write("in.bin", "xxxxx" + bytes);
        files.set_read_name(tree.path("in.bin"));
        // Starting at 5 rather than 0 tells a reader that returns to where it began from one that
        // rewinds to the start of the file.
        files.set_read_offset(5);
        // A refused read leaves the flag set, and the next case must not inherit it.
        files.set_error(false);
        return read_sound(files);
    }
    // Both lengths are written as given, not computed, so a caller can make them lie. The format
    // body is 16 bytes whatever `fmt_length` says, and `rest` begins at byte 36. With a length of
    // 50 and a 12-byte `rest`, only 28 bytes follow the length field, so the chunk runs past the
    // end.
    static std::string wav(uint32_t riff, uint32_t fmt_length, const std::string& rest) {
        std::string s = "RIFF" + le(riff) + "WAVEfmt " + le(fmt_length);
        // PCM, mono, 8000 Hz, 8000 bytes per second, block align 1, 8 bits.
        s += std::string("\x01\x00\x01\x00", 4) + le(8000) + le(8000) +
             std::string("\x01\x00\x08\x00", 4);
        return s + rest;
    }
    // Four bytes, lowest first: 8000 is 0x1F40 and becomes 40 1F 00 00.
    static std::string le(uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>(v >> (8 * i));
        return s;
    }
    // Holds only after `read`, whose starting offset of 5 it expects to find restored.
    void expect_refused(const Sound& s) {
        EXPECT_TRUE(s.is_empty_value());
        EXPECT_TRUE(files.error());
        EXPECT_EQ(files.read_offset(), 5);
    }
    test::TempTree tree;
    FileState files;
};

TEST_F(SoundFileBytes, DamagedAndForeignFilesAreRefused) {
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not a sound file at all, just some text here.....",
         "neither a WAV file nor an MPEG layer III frame"},
        {"", "too short for a sound file"},
        {wav(100, 16, "LIST" + le(4) + "abcd"), "no data chunk"},
        {wav(100, 16, "junk" + le(0x80000000) + "..."), "a chunk with a negative length"},
        // A format chunk over 100000 bytes is no WAV file; one past the end is damaged.
        {wav(100, 200000, "data" + le(4) + "abcd"),
         "neither a WAV file nor an MPEG layer III frame"},
        {wav(100, 50, "data" + le(4) + "abcd"), "the format chunk runs past the end of the file"},
        // An ID3 tag with no frame behind it, and a frame header of layer I.
        {std::string("ID3\x03\x00\x00\x00\x00\x00\x02zz", 12),
         "neither a WAV file nor an MPEG layer III frame"},
        {std::string("\xff\xfe\x90\x00", 4) + std::string(200, '\0'),
         "neither a WAV file nor an MPEG layer III frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Sound s = read(c.bytes);
        expect_refused(s);
        // `read_sound` reports only that it failed, so the same bytes are read again through
        // `read_sound_file`, which returns the reason as text.
        files.set_read_offset(5);
        const Result<Sound> why = read_sound_file(files);
        ASSERT_FALSE(why);
        EXPECT_EQ(why.error(), c.reason);
        EXPECT_EQ(files.read_offset(), 5);
    }
}

TEST_F(SoundFileBytes, WavChunkRules) {
    // Chunks before the data are skipped by their length, without pad bytes;
    // the read offset ends at the RIFF length's end.
    Sound s =
        read(wav(60, 16, "odd " + le(3) + "abc" + "data" + le(4) + "\x10\x20\x30\x40" + "tail"));
    ASSERT_FALSE(files.error());
    EXPECT_EQ(s->size, 4);
    EXPECT_EQ(s->rate, 11025);
    EXPECT_EQ(std::memcmp(s->data, "\x10\x20\x30\x40", 4), 0);
    EXPECT_EQ(files.read_offset(), 5 + 8 + 60);

    // A data chunk longer than the file holds what the file has, and no more,
    // and the read past the end raises the error flag; the read offset still
    // ends at the RIFF length's end.
    Sound cut = read(wav(0x7FFFFFF0, 16, "data" + le(0x7FFFFFF0) + "abc"));
    EXPECT_TRUE(files.error());
    ASSERT_EQ(cut->size, 3);
    EXPECT_EQ(std::memcmp(cut->data, "abc", 3), 0);
    EXPECT_EQ(files.read_offset(), 5 + 8 + 0x7FFFFFF0);
    // A chunk that ends exactly at the end of the file is whole.
    Sound whole = read(wav(39, 16, "data" + le(3) + "abc"));
    EXPECT_FALSE(files.error());
    EXPECT_EQ(whole->size, 3);

    // A format chunk shorter than 18 bytes is PCM whatever its tag says.
    std::string tagged = wav(100, 16, "data" + le(2) + "zz");
    tagged[20] = 2;
    Sound pcm = read(tagged);
    EXPECT_EQ(pcm->format, 1);
    EXPECT_EQ(pcm->header_size, 0);
}

TEST_F(SoundFileBytes, WrittenFilesReadBack) {
    Sound s = new_sound(6);
    std::memcpy(s->owned, "\x01\x02\x03\x04\x05\x06", 6);
    s->channels = 2;
    s->rate = 44100;
    files.set_write_name(tree.path("out.wav"));
    write_sound(files, *s.get());
    // The written bytes must be in the file before it is opened for reading.
    files.flush();
    files.set_read_name(tree.path("out.wav"));
    Sound back = read_sound(files);
    EXPECT_EQ(back->rate, 44100);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->bits, 16);
    // Six bytes are one and a half 16-bit stereo frames; the size is not rounded to whole frames.
    ASSERT_EQ(back->size, 6);
    EXPECT_EQ(std::memcmp(back->data, s->data, 6), 0);

    // A compressed sound keeps its own format header.
    Sound packed = new_sound(18 + 3);
    // Header fields not set below stay zero, among them the extra-bytes count at 16, which agrees
    // with a header of exactly 18 bytes.
    std::memset(packed->owned, 0, 18);
    packed->owned[0] = 7;     // mu-law
    packed->owned[2] = 1;     // mono
    packed->owned[5] = 0x1f;  // 7936 Hz
    packed->owned[14] = 8;
    std::memcpy(packed->owned + 18, "abc", 3);
    packed->format = 7;
    packed->header_size = 18;
    packed->bits = 8;
    files.set_write_name(tree.path("packed.wav"));
    write_sound(files, *packed.get());
    files.flush();
    files.set_read_name(tree.path("packed.wav"));
    Sound again = read_sound(files);
    EXPECT_EQ(again->format, 7);
    EXPECT_EQ(again->header_size, 18);
    // The record's own rate was never set above, so this value comes from the header bytes: 0x1F
    // at offset 5 is 31 * 256 = 7936.
    EXPECT_EQ(again->rate, 7936);
    ASSERT_EQ(again->size, 21);
    EXPECT_EQ(std::memcmp(again->data + 18, "abc", 3), 0);
}

}  // namespace
}  // namespace kv
