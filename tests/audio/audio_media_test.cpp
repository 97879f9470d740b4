// Sound and music records from the image keep their bytes there, read-only;
// a writer gets a copy of its own.
#include "audio/audio_media.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

const uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(AudioMedia, SoundsFromTheImageKeepTheirBytesThereUntilWritten) {
    const std::string bytes = "\x01\x02\x03\x04";
    Sound s = image_sound(4, 11025, 1, 1, 8, 0, bytes_of(bytes));
    EXPECT_EQ(s->bytes().data(), bytes_of(bytes));
    EXPECT_EQ(s->data, nullptr);
    Sound copy = s;
    SoundRecord* mine = copy.make_unique();
    ASSERT_NE(mine->data, nullptr);
    mine->data[0] = 9;
    EXPECT_EQ(mine->bytes()[0], 9);
    EXPECT_EQ(bytes[0], '\x01');
    EXPECT_EQ(s->bytes().data(), bytes_of(bytes));

    Music m = image_music(2, bytes_of(bytes));
    Music music_copy = m;
    EXPECT_EQ(music_copy.make_unique()->bytes()[1], 2);
    EXPECT_EQ(m->bytes().data(), bytes_of(bytes));
}

}  // namespace
}  // namespace kv
