#include "graphics/table_packing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

// Assembles a stream by hand: bits given as text ("0110") go into 16-bit
// words, lowest bit first, each word placed where the stream stands when its
// first bit is written; bytes go straight to the stream.
class Stream {
  public:
    Stream() : bytes_(kPackedTableHeader, kPackedTableHeader + kPackedTableHeaderSize) {}

    Stream& bits(const std::string& text) {
        for (char c : text) {
            if (used_ == 16) {
                word_at_ = bytes_.size();
                bytes_.insert(bytes_.end(), {0, 0});
                used_ = 0;
            }
            if (c == '1') bytes_[word_at_ + used_ / 8] |= static_cast<uint8_t>(1 << used_ % 8);
            ++used_;
        }
        return *this;
    }
    Stream& byte(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Stream& literal(uint8_t v) { return bits("0").byte(v); }
    // A copy: its flag, the length code and the distance code as bits.
    Stream& copy(const std::string& length_code, const std::string& distance_code) {
        return bits("1" + length_code + distance_code);
    }
    Stream& end() { return copy("1110", "").byte(255); }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    std::size_t word_at_ = 0;
    int used_ = 16;
};

struct Unpacked {
    std::vector<uint8_t> out;
    UnpackResult result;
};

// The input is copied to a block of its exact size, so the sanitizers catch
// any read past it; the output block is exactly `size` bytes.
Unpacked unpack(const std::vector<uint8_t>& packed, std::size_t size, uint8_t fill = 0xEE) {
    std::vector<uint8_t> exact(packed);
    Unpacked u{std::vector<uint8_t>(size, fill), {}};
    u.result = unpack_table(exact, u.out);
    return u;
}

std::vector<uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(TablePacking, WordsOfBitsInterleaveWithBytes) {
    // Three literals and the end marker: bits 0 0 0 1 1 1 1 0 in one word
    // (0x0078), followed by the bytes in the order they are read.
    const std::vector<uint8_t> packed = {0x1B, 0x58, 0x43, 0x44, 0,   0,
                                         0x78, 0x00, 'a',  'b',  'c', 0xFF};
    Unpacked u = unpack(packed, 8);
    EXPECT_EQ(u.result.end, UnpackEnd::kEndMarker);
    EXPECT_EQ(u.result.written, 3u);
    EXPECT_EQ(u.out, bytes_of("abc\xEE\xEE\xEE\xEE\xEE"));
}

TEST(TablePacking, OverlappingCopyRepeatsAPattern) {
    // 'a', 'b', then a copy of 6 from 2 back: bits 0 0 | 1 0110 1 | 1 1110,
    // word 0x0FB4; bytes a, b, the distance 2, the end marker.
    const std::vector<uint8_t> packed = {0x1B, 0x58, 0x43, 0x44, 0,    0,
                                         0xB4, 0x0F, 'a',  'b',  0x02, 0xFF};
    Unpacked u = unpack(packed, 8);
    EXPECT_EQ(u.result.end, UnpackEnd::kOutputFull);
    EXPECT_EQ(u.out, bytes_of("abababab"));
    // With room to spare the end marker ends it.
    u = unpack(packed, 9);
    EXPECT_EQ(u.result.end, UnpackEnd::kEndMarker);
    EXPECT_EQ(u.result.written, 8u);
}

TEST(TablePacking, HeaderIsSkippedUnchecked) {
    std::vector<uint8_t> packed = Stream().literal('z').end().bytes();
    packed[0] = packed[3] = 0x99;
    Unpacked u = unpack(packed, 4);
    EXPECT_EQ(u.result.end, UnpackEnd::kEndMarker);
    EXPECT_EQ(u.out[0], 'z');
}

TEST(TablePacking, LengthCodes) {
    struct Case {
        std::size_t length;
        std::string code;
        int extra;  // the extra length byte, or -1
    } cases[] = {
        {2, "00", -1},
        {3, "10", -1},
        {4, "010", -1},
        {5, "110", -1},
        {6, "0110", -1},
        {7, "01110", -1},
        {8, "11110", -1},
        {9, "011110", -1},
        {22, "1" + std::string(10, '1') + "0", -1},
        {23, "0" + std::string(11, '1'), -1},  // the 1 that raises 22 also ends the code
        {24, "1" + std::string(11, '1'), -1},
        {25, "1110", 0},
        {26, "1110", 1},
        {200, "1110", 175},
        {279, "1110", 254},
    };
    for (const Case& c : cases) {
        Stream s;
        s.literal('x').literal('y').bits("1" + c.code);
        if (c.extra >= 0) s.byte(static_cast<uint8_t>(c.extra));
        if (c.length != 2) s.bits("1");  // distance high part 0
        s.byte(2).end();
        Unpacked u = unpack(s.bytes(), 400);
        EXPECT_EQ(u.result.end, UnpackEnd::kEndMarker) << c.length;
        ASSERT_EQ(u.result.written, 2 + c.length) << c.length;
        for (std::size_t i = 0; i < u.result.written; ++i)
            ASSERT_EQ(u.out[i], i % 2 ? 'y' : 'x') << c.length << " at " << i;
    }
}

TEST(TablePacking, DistanceCodes) {
    struct Case {
        unsigned high;
        std::string code;
    } cases[] = {
        {0, "1"},        {1, "0000"},     {2, "0001"},     {3, "00100"},    {4, "00101"},
        {6, "00111"},    {7, "010000"},   {12, "010101"},  {13, "010110"},  {14, "0101110"},
        {15, "0101111"}, {22, "0110110"}, {30, "0111110"}, {31, "0111111"},
    };
    // 8200 distinct-enough literals, then a copy of 3 bytes from far back.
    std::vector<uint8_t> prefix(8200);
    std::mt19937 random(7);
    for (auto& b : prefix)
        b = static_cast<uint8_t>(random());
    for (const Case& c : cases) {
        for (unsigned low : {0u, 1u, 255u}) {
            const std::size_t distance = c.high * 256 + low;
            if (distance == 0) continue;
            Stream s;
            for (uint8_t b : prefix)
                s.literal(b);
            s.copy("10", c.code).byte(static_cast<uint8_t>(low)).end();
            Unpacked u = unpack(s.bytes(), prefix.size() + 3);
            ASSERT_EQ(u.result.written, prefix.size() + 3) << distance;
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(u.out[prefix.size() + i], u.out[prefix.size() + i - distance])
                    << distance;  // distances below 3 overlap the copy
        }
    }
}

TEST(TablePacking, CopyFromBeforeTheStartEndsTheStream) {
    struct Case {
        const char* what;
        uint8_t distance;
    } cases[] = {{"two back from the second byte", 2}, {"far back", 200}, {"distance 0", 0}};
    for (const Case& c : cases) {
        const auto packed = Stream().literal('a').copy("10", "1").byte(c.distance).end().bytes();
        Unpacked u = unpack(packed, 8);
        EXPECT_EQ(u.result.end, UnpackEnd::kBadDistance) << c.what;
        EXPECT_EQ(u.result.written, 1u) << c.what;
        EXPECT_EQ(u.out, bytes_of("a\xEE\xEE\xEE\xEE\xEE\xEE\xEE")) << c.what;
    }
}

TEST(TablePacking, CopyStopsAtTheEndOfTheOutput) {
    // 'q', then a copy of 100 + 25 bytes from 1 back, into 9 places.
    const auto packed = Stream().literal('q').copy("1110", "").byte(100).bits("1").byte(1).bytes();
    Unpacked u = unpack(packed, 10);
    EXPECT_EQ(u.result.end, UnpackEnd::kOutputFull);
    EXPECT_EQ(u.out, bytes_of("qqqqqqqqqq"));
}

TEST(TablePacking, EveryCutOfAStreamEndsCleanly) {
    std::vector<uint8_t> data(3000);
    std::mt19937 random(3);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = i % 97 < 40 ? static_cast<uint8_t>(random() % 4) : static_cast<uint8_t>(i / 97);
    const std::vector<uint8_t> packed = pack_table(data);
    for (std::size_t cut = 0; cut < packed.size(); ++cut) {
        Unpacked u =
            unpack(std::vector<uint8_t>(packed.begin(), packed.begin() + cut), data.size() + 1);
        ASSERT_EQ(u.result.end, UnpackEnd::kInputUsedUp) << cut;
        ASSERT_TRUE(std::equal(u.out.begin(), u.out.begin() + u.result.written, data.begin()))
            << cut;
    }
}

TEST(TablePacking, RandomDamageNeverReadsOrWritesOutOfBounds) {
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> packed(6 + random() % 200);
        for (auto& b : packed)
            b = static_cast<uint8_t>(random());
        Unpacked u = unpack(packed, 1 + random() % 600);
        ASSERT_LE(u.result.written, u.out.size());
    }
}

std::vector<uint8_t> round_trip(const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> packed = pack_table(data);
    Unpacked u = unpack(packed, data.size() + 1);  // room for the end marker to be read
    EXPECT_EQ(u.result.end, UnpackEnd::kEndMarker);
    u.out.resize(u.result.written);
    return u.out;
}

TEST(TablePacking, PackerAndUnpackerAgree) {
    std::mt19937 random(5);
    std::vector<std::vector<uint8_t>> inputs = {{}, {42}, {1, 1}, std::vector<uint8_t>(5000, 9)};
    // Noise of several strengths, so every length and distance code is used.
    for (unsigned symbols : {2u, 3u, 16u, 256u}) {
        std::vector<uint8_t> d(40000);
        for (auto& b : d)
            b = static_cast<uint8_t>(random() % symbols);
        inputs.push_back(d);
    }
    // A block repeated at distances up to the window's end, and just past it.
    for (std::size_t gap : {255u, 256u, 4096u, 8191u, 8192u, 9000u}) {
        std::vector<uint8_t> block(gap);
        for (auto& b : block)
            b = static_cast<uint8_t>(random());
        std::vector<uint8_t> d = block;
        d.insert(d.end(), block.begin(), block.end());
        d.insert(d.end(), block.begin(), block.begin() + std::min<std::size_t>(gap, 700));
        inputs.push_back(d);
    }
    for (const auto& data : inputs)
        EXPECT_EQ(round_trip(data), data) << data.size();
}

}  // namespace
}  // namespace kv
