// Media files of sources converted to the image's records.
#include <gtest/gtest.h>

#include <string>

#include "platform/bytes.h"
#include "tools/media_files.h"

using namespace kv;
using namespace std::literals;

namespace {

TEST(MediaFiles, WavFilesBecomeSoundRecordsAndBack) {
    SoundModel pcm{22050, 1, 2, 16, std::string("\x01\x02\x03\x04", 4)};
    Result<SoundModel> back = sound_from_wav(wav_from_sound(pcm));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->rate, 22050u);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->bits, 16);
    EXPECT_EQ(back->data, pcm.data);
    // A compressed format: the record's data begin with the full descriptor.
    std::string descriptor;
    put_u16(descriptor, 2);
    put_u16(descriptor, 1);
    put_u32(descriptor, 11025);
    put_u32(descriptor, 5000);
    put_u16(descriptor, 256);
    put_u16(descriptor, 4);
    put_u16(descriptor, 2);
    descriptor += "xy";
    SoundModel adpcm{11025, 2, 1, 4, descriptor + "stream"};
    const std::string wav = wav_from_sound(adpcm);
    EXPECT_NE(wav.find("fmt \x14\0\0\0"s + descriptor + "data\x06"s), std::string::npos);
    back = sound_from_wav(wav);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->format_tag, 2);
    EXPECT_EQ(back->data, adpcm.data);
    // Too short to hold its descriptor: written as a plain format that says so.
    const SoundModel cut{11025, 2, 1, 4, descriptor.substr(0, 17)};
    back = sound_from_wav(wav_from_sound(cut));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->format_tag, 2);
}

}  // namespace
