// Picture records own what they hold: blocks in the image stay read-only and
// untouched by copies, and a picture's display cache is released with it.
#include "graphics/media.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/indexed_image.h"
#include "platform/bytes.h"

namespace kv {
namespace {

// A compressed block as the image stores it: u32 length, then the stream.
std::string block_of(const IndexedImage& image) {
    const std::string stream = encode_pixels(image);
    std::string block;
    put_u32(block, static_cast<uint32_t>(stream.size()));
    return block + stream;
}

const uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(MediaRecords, CopiesOfImageRecordsDecodeWithoutChangingTheOriginal) {
    IndexedImage tile{32, 32, std::vector<uint8_t>(kTilePixels, 5)};
    tile.pixels[100] = 9;
    const std::string block = block_of(tile);
    const std::string before = block;

    Picture original = image_picture(bytes_of(block));
    Picture copy = original;
    std::span<uint8_t> mine = writable_pixels(copy);
    EXPECT_FALSE(copy.same_record(original));
    EXPECT_EQ(std::vector<uint8_t>(mine.begin(), mine.end()), tile.pixels);
    mine[0] = 7;
    EXPECT_EQ(original->state, kStateCompressed);
    EXPECT_EQ(original->count, kImageMark + 1);
    EXPECT_EQ(block, before);
    EXPECT_EQ(pixels(original)[0], 5);  // decodes now, from the untouched block

    IndexedImage wide{64, 2, std::vector<uint8_t>(128, 3)};
    const std::string wide_block = block_of(wide);
    Background background = image_background(64, 2, bytes_of(wide_block));
    Background other = background;
    EXPECT_EQ(other.make_unique()->data[127], 3);
    EXPECT_EQ(background->state, kStateCompressed);
}

class CountingCache : public PictureCache {
  public:
    explicit CountingCache(int& released) : released_(released) {}
    void release() override { ++released_; }

  private:
    int& released_;
};

TEST(MediaRecords, APicturesCacheIsReleasedWithItAndWhenItsPixelsChange) {
    int released = 0;
    CountingCache first(released), second(released);
    {
        Picture p = new_picture();
        p->cache = &first;
        Picture shared = p;
        writable_pixels(shared)[0] = 1;  // a copy of its own, without the cache
        EXPECT_EQ(shared->cache, nullptr);
        EXPECT_EQ(released, 0);
        writable_pixels(p)[0] = 2;  // the one holder changes its pixels
        EXPECT_EQ(released, 1);
        EXPECT_EQ(p->cache, nullptr);
        p->cache = &second;
    }
    EXPECT_EQ(released, 2);  // freed with the record
}

}  // namespace
}  // namespace kv
