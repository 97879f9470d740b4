// WAV files: the format descriptor and the data chunk, read and written.
#include <gtest/gtest.h>

#include <string>

#include "audio/wav_file.h"
#include "platform/bytes.h"
#include "support/corpus.h"

using namespace kv;
using namespace std::literals;

namespace {

// Each result is asserted before back-> is used, because a failed read holds an error and no
// sound.
TEST(WavFiles, WrittenFilesReadBackWithTheirFormat) {
    WavSound pcm{WaveFormat::pcm(22050, 2, 16), std::string("\x01\x02\x03", 3)};
    EXPECT_EQ(pcm.format.block_align, 4);
    // 22050 frames a second of 2 channels * 2 bytes make 88200.
    EXPECT_EQ(pcm.format.byte_rate, 88200u);
    const std::string bytes = write_wav(pcm);
    EXPECT_EQ(bytes.size(), 12 + 8 + 16 + 8 + 4u);  // the odd data chunk is padded
    Result<WavSound> back = read_wav(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->format.rate, 22050u);
    EXPECT_EQ(back->format.channels, 2);
    EXPECT_EQ(back->format.bits, 16);
    // The chunk's length field says 3, without the padding, so the added byte does not come back
    // as sound.
    EXPECT_EQ(back->data, pcm.data);

    // A compressed format keeps its extra bytes.
    WavSound adpcm{{2, 1, 11025, 5000, 256, 4, "xy"}, "stream"};
    back = read_wav(write_wav(adpcm));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->format.tag, 2);
    EXPECT_EQ(back->format.extra, "xy");
    // Comparing the packed descriptors also covers fields not checked by name, such as the byte
    // rate.
    EXPECT_EQ(wave_format_bytes(back->format), wave_format_bytes(adpcm.format));
    EXPECT_EQ(back->data, "stream");
}

TEST(WavFiles, DamagedFilesAreRefusedWithAReason) {
    // The s suffix keeps the zero bytes; a plain C string would end at the first one. The chunk
    // then claims 1000 bytes where none follow.
    std::string fmt_past_end = "RIFF\0\0\0\0WAVEfmt "s;
    put_u32(fmt_past_end, 1000);
    std::string short_extra = wave_format_bytes({2, 1, 8000, 4000, 256, 4, "abcd"});
    // The descriptor still announces 4 extra bytes but now carries 3.
    short_extra.resize(short_extra.size() - 1);
    // The first case breaks off after a chunk name, with no length behind it, and the reason given
    // is still the lacking format chunk.
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"RIFF\x10\0\0\0WAVEdata"s, "no format chunk"},
        {"RIFX\0\0\0\0WAVE"s, "not a WAV file"},
        {fmt_past_end, "the chunk fmt  runs past the end"},
    };
    for (const Case& c : cases) {
        const Result<WavSound> r = read_wav(c.bytes);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error(), c.reason);
    }
    EXPECT_EQ(read_wave_format(short_extra).error(),
              "a format descriptor shorter than its extra bytes");
    // Five bytes are too few even for the fixed fields of a descriptor.
    EXPECT_FALSE(read_wave_format("short"));
}

TEST(WavFiles, RealFilesLoadWithTheirFormat) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    // extra_bytes counts what follows the descriptor's fixed fields. data_bytes is the length
    // without padding, so it can be odd, as in 1841.
    struct Case {
        const char* file;
        uint16_t tag, channels, bits;
        uint32_t rate;
        size_t extra_bytes, data_bytes;
    } cases[] = {
        {"wav/xboard-woodthunk.wav", 1, 1, 8, 22255, 0, 1841},
        {"wav/cpython-pluck-pcm24.wav", 1, 2, 24, 11025, 0, 19842},
        {"wav/alsa-Front_Center.wav", 1, 1, 16, 48000, 0, 137090},
        {"wav/enigma-st-metal.wav", 2, 1, 4, 11025, 32, 1280},
        {"wav/ksirk-roll.wav", 0x11, 2, 4, 8000, 2, 27897},
        // Its format chunk has 20 bytes, but its extra-byte count says 0.
        {"wav/scipy-test-8000Hz-le-1ch-1byte-ulaw.wav", 7, 1, 8, 8000, 0, 9},
    };
    for (const Case& c : cases) {
        const Result<WavSound> s = read_wav(test::corpus_file(c.file));
        // An unreadable file ends the whole test here, while a wrong field below is reported with
        // its file name and the loop goes on.
        ASSERT_TRUE(s) << c.file << ": " << s.error();
        EXPECT_EQ(s->format.tag, c.tag) << c.file;
        EXPECT_EQ(s->format.channels, c.channels) << c.file;
        EXPECT_EQ(s->format.bits, c.bits) << c.file;
        EXPECT_EQ(s->format.rate, c.rate) << c.file;
        EXPECT_EQ(s->format.extra.size(), c.extra_bytes) << c.file;
        EXPECT_EQ(s->data.size(), c.data_bytes) << c.file;
    }
}

}  // namespace
