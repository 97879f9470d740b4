#include "graphics/codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kv::codec {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes encoded(const Bytes& pixels, std::size_t line) {
    Bytes out(encoded_size_bound(pixels.size()));
    const std::optional<std::size_t> length = encode(pixels, line, out);
    EXPECT_TRUE(length.has_value());
    out.resize(length.value_or(0));
    return out;
}

constexpr uint8_t kUntouched = 0xEE;

// Decodes into a buffer of exactly pixel_count bytes, so that the sanitizer
// build catches any write past the image; `stream` is copied to a buffer of
// its exact size for the same reason on the reading side.
struct Decoded {
    DecodeResult result;
    Bytes pixels;
};
Decoded decoded(const Bytes& stream, std::size_t pixel_count, std::size_t line) {
    const Bytes input(stream);
    Decoded d{{}, Bytes(pixel_count, kUntouched)};
    d.result = decode(input, d.pixels, pixel_count, line);
    return d;
}

std::string hex(const Bytes& bytes) {
    std::string s;
    for (uint8_t b : bytes) {
        static const char digits[] = "0123456789ABCDEF";
        if (!s.empty()) s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

struct Example {
    Bytes pixels;
    std::size_t line;
    Bytes stream;
};

const std::vector<Example>& examples() {
    static const std::vector<Example> table = {
        {{5, 5, 5, 7}, 4, {0x2A, 0x00, 0x05, 0x07}},
        {Bytes(30, 9), 30, {0x8A, 0x1E, 0x09}},
        {{1, 2, 3, 4, 1, 2, 3, 4}, 4, {0xE0, 0x03, 0x01, 0x02, 0x03, 0x04, 0x01}},
        // The second control word comes after the literals of the first.
        {{3, 4, 3, 4, 3}, 5, {0x34, 0x4D, 0x03, 0x04, 0x03, 0x00}},
        // Above and right; a tie of previous and above (previous wins); a
        // literal; two back where above and right would also do (two back wins).
        {{1, 2, 3, 4, 5, 3, 3, 9, 3},
         4,
         {0xE0, 0x89, 0x01, 0x02, 0x03, 0x04, 0x05, 0x09, 0x06, 0x00}},
    };
    return table;
}

TEST(Codec, ExamplesEncodeToTheirStreamsAndDecodeBack) {
    for (const Example& e : examples()) {
        SCOPED_TRACE(hex(e.pixels));
        EXPECT_EQ(hex(encoded(e.pixels, e.line)), hex(e.stream));
        const Decoded d = decoded(e.stream, e.pixels.size(), e.line);
        EXPECT_EQ(d.result.end, DecodeEnd::complete);
        EXPECT_EQ(d.pixels, e.pixels);
        EXPECT_EQ(d.result.stream_used, e.stream.size());
    }
}

TEST(Codec, DecodesEveryKindOfCode) {
    // Line length 3. Codes: three literals 5 6 7; the byte above; above and
    // one to the right; previous once more; 22 bytes from above, which
    // read bytes the same run wrote; two back; previous repeated 3 times.
    // The above run starts in the first word and ends in the second, the
    // last run spans the second and third.
    const Bytes stream = {0xD8, 0x93, 0x05, 0x06, 0x07, 0xA3, 0xE9, 0x00, 0x00};
    Bytes expected = {5, 6, 7, 5, 7, 7};
    for (int i = 6; i < 28; ++i)
        expected.push_back(i % 3 == 0 ? 5 : 7);
    expected.insert(expected.end(), {7, 7, 7, 7});

    const Decoded d = decoded(stream, expected.size(), 3);
    EXPECT_EQ(d.result.end, DecodeEnd::complete);
    EXPECT_EQ(d.pixels, expected);
    EXPECT_EQ(d.result.stream_used, stream.size());
}

TEST(Codec, LastRunIsCutAtThePixelCount) {
    // A literal, a run of 22 and a run of 7, into 25 pixels.
    const Decoded d = decoded({0x8A, 0x1E, 0x09}, 25, 25);
    EXPECT_EQ(d.result.end, DecodeEnd::complete);
    EXPECT_EQ(d.pixels, Bytes(25, 9));

    // The same with room to spare behind the image: nothing is written there.
    Bytes room(40, kUntouched);
    const Bytes stream = {0x8A, 0x1E, 0x09};
    EXPECT_TRUE(decode(stream, room, 25, 25).complete());
    EXPECT_EQ(Bytes(room.begin() + 25, room.end()), Bytes(15, kUntouched));
}

// Random pictures of several kinds; all deterministic.
class Pictures {
  public:
    explicit Pictures(uint32_t seed) : rng_(seed) {}

    uint32_t below(uint32_t n) { return rng_() % n; }

    Bytes make(std::size_t n, std::size_t line, int kind) {
        Bytes p(n);
        const std::size_t w = line < 1 ? 1 : line;
        for (std::size_t i = 0; i < n; ++i) {
            switch (kind) {
                case 0:  // noise over every byte value
                    p[i] = static_cast<uint8_t>(below(256));
                    break;
                case 1:  // two or three colours: many short runs and copies
                    p[i] = static_cast<uint8_t>(below(3));
                    break;
                case 2:  // flat areas with long runs
                    p[i] = i > 0 && below(30) != 0 ? p[i - 1] : static_cast<uint8_t>(below(8));
                    break;
                default:  // rows mostly repeating the row above, with changes
                    p[i] = i >= w && below(10) != 0 ? p[i - w] : static_cast<uint8_t>(below(5));
                    break;
            }
        }
        return p;
    }

  private:
    std::mt19937 rng_;
};

TEST(Codec, RandomPicturesRoundTripForManyLineLengths) {
    Pictures pictures(1234);
    const std::size_t fixed_lines[] = {0,  1,  2,  3,  4,  5,  7,  8,  15,
                                       16, 17, 21, 22, 23, 31, 32, 33, 64};
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = 1 + pictures.below(2500);
        std::vector<std::size_t> lines(std::begin(fixed_lines), std::end(fixed_lines));
        lines.insert(lines.end(), {n - 1, n, n + 1, 1 + pictures.below(static_cast<uint32_t>(n))});
        for (std::size_t line : lines) {
            for (int kind = 0; kind < 4; ++kind) {
                SCOPED_TRACE(testing::Message()
                             << "n " << n << " line " << line << " kind " << kind);
                const Bytes pixels = pictures.make(n, line, kind);
                const Bytes stream = encoded(pixels, line);
                ASSERT_LE(stream.size(), encoded_size_bound(n));
                const Decoded d = decoded(stream, n, line);
                ASSERT_EQ(d.result.end, DecodeEnd::complete);
                ASSERT_EQ(d.pixels, pixels);
                ASSERT_EQ(d.result.stream_used, stream.size());
            }
        }
    }
}

TEST(Codec, OneLineImagesNeverCopyFromAbove) {
    // A line length of 1 or less, or above the pixel count, is one line, so
    // the stream does not depend on it; and since it has no copies from
    // above, any line length decodes it.
    Pictures pictures(99);
    for (int kind = 0; kind < 4; ++kind) {
        const std::size_t n = 300;
        const Bytes pixels = pictures.make(n, 10, kind);  // repeating rows of 10
        const Bytes stream = encoded(pixels, n);
        for (std::size_t line : {std::size_t{0}, std::size_t{1}, n + 1, std::size_t{100000}}) {
            EXPECT_EQ(encoded(pixels, line), stream) << "line " << line;
        }
        for (std::size_t line : {std::size_t{2}, std::size_t{10}, n}) {
            EXPECT_EQ(decoded(stream, n, line).pixels, pixels) << "line " << line;
        }
    }
}

TEST(Codec, StreamsStayWithinTheBoundOnRandomData) {
    Pictures pictures(7);
    for (std::size_t n = 1; n <= 700; ++n) {
        for (std::size_t line : {std::size_t{0}, std::size_t{2}, std::size_t{32}, n / 2}) {
            Bytes noise(n), colours(n);
            for (auto& b : noise)
                b = static_cast<uint8_t>(pictures.below(256));
            for (auto& b : colours)
                b = static_cast<uint8_t>(2 + pictures.below(222));
            ASSERT_LE(encoded(noise, line).size(), encoded_size_bound(n)) << n;
            ASSERT_LE(encoded(colours, line).size(), encoded_size_bound(n)) << n;
        }
    }
}

TEST(Codec, BoundIsReachedByLiteralsWithOneShortCode) {
    // Sixteen different pixels: sixteen literals in one control word.
    Bytes distinct(16);
    for (int i = 0; i < 16; ++i)
        distinct[i] = static_cast<uint8_t>(10 + i);
    EXPECT_EQ(encoded(distinct, 0).size(), 16u + 2u);

    // One pixel repeated: fifteen literals and a 3-bit code no longer fit in
    // one word, so the stream is one byte longer than all literals.
    Bytes repeat = distinct;
    repeat[1] = repeat[0];
    const Bytes stream = encoded(repeat, 0);
    EXPECT_EQ(stream.size(), encoded_size_bound(16));
    EXPECT_EQ(stream.size(), 16u + 2u + 1u);
    EXPECT_EQ(decoded(stream, 16, 0).pixels, repeat);
}

TEST(Codec, EncoderReportsAnOutputBufferTooSmall) {
    Pictures pictures(5);
    const Bytes pixels = pictures.make(500, 20, 3);
    const Bytes stream = encoded(pixels, 20);
    Bytes exact(stream.size());
    EXPECT_EQ(encode(pixels, 20, exact), stream.size());
    EXPECT_EQ(exact, stream);
    Bytes small(stream.size() - 1);
    EXPECT_EQ(encode(pixels, 20, small), std::nullopt);
    Bytes none;
    EXPECT_EQ(encode(Bytes{1}, 0, none), std::nullopt);
    EXPECT_EQ(encode(Bytes{}, 0, none), 0u);
}

TEST(Codec, CopiesFromBeforeTheStartStopTheDecoder) {
    struct Case {
        const char* what;
        Bytes stream;
        std::size_t pixels, line, written;
    };
    const Case cases[] = {
        {"previous byte first", {0x01, 0x00}, 4, 4, 0},
        {"previous byte run first", {0x15, 0x00}, 4, 4, 0},
        {"two back at pixel 1", {0x1A, 0x00, 0x09}, 4, 4, 1},
        {"above within the first line", {0x06, 0x00, 0x09}, 8, 4, 1},
        {"above run within the first line", {0x2E, 0x00, 0x09}, 8, 4, 1},
        {"above and right before the start", {0x1E, 0x00, 0x09}, 8, 4, 1},
        {"above and right of a one-pixel image", {0x0F, 0x00}, 1, 1, 0},
        {"above in a one-line image", {0x18, 0x00, 1, 2, 3}, 5, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decoded(c.stream, c.pixels, c.line);
        EXPECT_EQ(d.result.end, DecodeEnd::damaged);
        EXPECT_EQ(d.result.pixels_written, c.written);
        EXPECT_EQ(Bytes(d.pixels.begin() + c.written, d.pixels.end()),
                  Bytes(c.pixels - c.written, kUntouched));
    }

    // Above and one to the right may read the very first pixel.
    const Decoded first = decoded({0x78, 0x00, 1, 2, 3}, 4, 4);
    EXPECT_EQ(first.result.end, DecodeEnd::complete);
    EXPECT_EQ(first.pixels, (Bytes{1, 2, 3, 1}));
}

TEST(Codec, ShortStreamsLeaveTheRestAsItWas) {
    Pictures pictures(3);
    std::vector<Example> cases = examples();
    for (int kind = 0; kind < 4; ++kind) {
        const Bytes pixels = pictures.make(200, 16, kind);
        cases.push_back({pixels, 16, encoded(pixels, 16)});
    }
    for (const Example& e : cases) {
        for (std::size_t cut = 0; cut < e.stream.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << hex(e.stream) << " cut at " << cut);
            const Bytes stream(e.stream.begin(), e.stream.begin() + cut);
            const Decoded d = decoded(stream, e.pixels.size(), e.line);
            ASSERT_EQ(d.result.end, DecodeEnd::stream_ended);
            const std::size_t w = d.result.pixels_written;
            ASSERT_LT(w, e.pixels.size());
            ASSERT_LE(d.result.stream_used, cut);
            EXPECT_EQ(Bytes(d.pixels.begin(), d.pixels.begin() + w),
                      Bytes(e.pixels.begin(), e.pixels.begin() + w));
            EXPECT_EQ(Bytes(d.pixels.begin() + w, d.pixels.end()),
                      Bytes(e.pixels.size() - w, kUntouched));
        }
    }
}

TEST(Codec, GarbageStreamsDecodeSafely) {
    Pictures pictures(42);
    for (int round = 0; round < 5000; ++round) {
        Bytes stream(pictures.below(80));
        for (auto& b : stream)
            b = static_cast<uint8_t>(pictures.below(256));
        const std::size_t n = pictures.below(300);
        const std::size_t line = pictures.below(40);
        const Decoded d = decoded(stream, n, line);
        ASSERT_LE(d.result.pixels_written, n);
        ASSERT_LE(d.result.stream_used, stream.size());
        ASSERT_EQ(d.result.complete(), d.result.pixels_written == n);
        ASSERT_EQ(Bytes(d.pixels.begin() + d.result.pixels_written, d.pixels.end()),
                  Bytes(n - d.result.pixels_written, kUntouched));
    }
}

TEST(Codec, OutputBufferSmallerThanThePixelCountDecodesNothing) {
    Bytes small(3, kUntouched);
    const Bytes stream = {0x8A, 0x1E, 0x09};
    const DecodeResult r = decode(stream, small, 30, 30);
    EXPECT_EQ(r.end, DecodeEnd::damaged);
    EXPECT_EQ(r.pixels_written, 0u);
    EXPECT_EQ(small, Bytes(3, kUntouched));
}

TEST(Codec, BlockStreamChecksItsLength) {
    const Bytes block = {3, 0, 0, 0, 0x8A, 0x1E, 0x09, 0xFF};
    const auto stream = block_stream(block);
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(Bytes(stream->begin(), stream->end()), (Bytes{0x8A, 0x1E, 0x09}));
    EXPECT_FALSE(block_stream(Bytes{5, 0, 0, 0, 1, 2, 3, 4}).has_value());
    EXPECT_FALSE(block_stream(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1}).has_value());
    EXPECT_FALSE(block_stream(Bytes{0, 0, 0}).has_value());
    EXPECT_TRUE(block_stream(Bytes{0, 0, 0, 0}).has_value());
}

}  // namespace
}  // namespace kv::codec
