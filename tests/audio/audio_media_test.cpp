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

TEST(AudioMedia, RecordsFromTheImageKeepTheirBytesThereUntilWritten) {
    const std::string bytes = "\x01\x02\x03\x04";
    Sound s = image_sound(4, 11025, 1, 1, 8, 0, bytes_of(bytes));
    EXPECT_EQ(s->data, bytes_of(bytes));
    EXPECT_EQ(s->owned, nullptr);
    Sound copy = s;
    SoundRecord* mine = copy.make_unique();
    ASSERT_NE(mine->owned, nullptr);
    EXPECT_EQ(mine->data, mine->owned);
    mine->owned[0] = 9;
    EXPECT_EQ(mine->data[0], 9);
    EXPECT_EQ(bytes[0], '\x01');
    EXPECT_EQ(s->data, bytes_of(bytes));
    EXPECT_EQ(s->count, kImageMark + 1);

    Music m = image_music(2, bytes_of(bytes));
    Music music_copy = m;
    MusicRecord* own = music_copy.make_unique();
    EXPECT_EQ(own->data[1], 2);
    EXPECT_NE(own->data, bytes_of(bytes));
    EXPECT_EQ(m->data, bytes_of(bytes));
}

}  // namespace
}  // namespace kv
