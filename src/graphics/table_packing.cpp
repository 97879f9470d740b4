// Codes of the packed stream (read by one bit reader, bytes taken from the
// stream between the words of bits):
//   0, byte                      a literal byte
//   1, length, [byte], distance  a copy of earlier output
// length: a bit b gives n = b + 2; each further 1 bit adds 2 (a 0 bit ends
// the code, and so does the 1 bit that raises n from 22 or more). n = 7 takes
// an extra byte x: 255 ends the stream, else the length is x + 25. Otherwise
// lengths of 8 and more stand for one less, so 2 ... 6 and 7 ... 24 come from
// the bits alone and 25 ... 279 from the extra byte.
// distance: a high part h (none for length 2, where h = 0; otherwise a 1 bit
// for h = 0, or a 0 bit and the code of h = 1 ... 31), then a byte l; the copy
// starts h * 256 + l bytes back and runs byte by byte, so it may overlap
// itself to repeat a pattern.
#include "graphics/table_packing.h"

#include <algorithm>
#include <array>
#include <memory>

namespace kv {

namespace {

class BitReader {
  public:
    explicit BitReader(std::span<const uint8_t> in) : in_(in) {}

    // False when the input is used up.
    bool bit(unsigned& b) {
        if (left_ == 0) {
            if (in_.size() - pos_ < 2) return false;
            word_ = unsigned{in_[pos_]} | unsigned{in_[pos_ + 1]} << 8;
            pos_ += 2;
            left_ = 16;
        }
        b = word_ & 1;
        word_ >>= 1;
        --left_;
        return true;
    }

    bool byte(unsigned& v) {
        if (pos_ == in_.size()) return false;
        v = in_[pos_++];
        return true;
    }

  private:
    std::span<const uint8_t> in_;
    std::size_t pos_ = 0;
    unsigned word_ = 0;
    int left_ = 0;
};

// Reads the raw length code (2 ... 25).
bool read_length_code(BitReader& r, unsigned& n) {
    unsigned b;
    if (!r.bit(b)) return false;
    n = b + 2;
    for (;;) {
        if (!r.bit(b)) return false;
        if (!b) return true;
        const bool last = n >= 22;
        n += 2;
        if (last) return true;
    }
}

bool read_distance_high(BitReader& r, unsigned& h) {
    unsigned b;
    if (!r.bit(b)) return false;
    if (b) {
        h = 0;
        return true;
    }
    unsigned v = 0;
    for (int i = 0; i < 3; ++i) {
        if (!r.bit(b)) return false;
        v = v * 2 + b;
    }
    if (v <= 1) {
        h = v + 1;
        return true;
    }
    if (!r.bit(b)) return false;
    h = v * 2 + b - 1;
    if (h <= 6) return true;
    if (!r.bit(b)) return false;
    h = h * 2 + b - 7;
    if (h <= 13) return true;
    if (!r.bit(b)) return false;
    h = h * 2 + b - 14;
    return true;
}

}  // namespace

UnpackResult unpack_table(std::span<const uint8_t> packed, std::span<uint8_t> out) {
    UnpackResult result;
    std::size_t& at = result.written;
    if (packed.size() < kPackedTableHeaderSize) {
        result.end = UnpackEnd::kInputUsedUp;
        return result;
    }
    BitReader r(packed.subspan(kPackedTableHeaderSize));
    auto ended = [&](UnpackEnd why) {
        result.end = why;
        return result;
    };
    while (at < out.size()) {
        unsigned is_copy, v;
        if (!r.bit(is_copy)) return ended(UnpackEnd::kInputUsedUp);
        if (!is_copy) {
            if (!r.byte(v)) return ended(UnpackEnd::kInputUsedUp);
            out[at++] = static_cast<uint8_t>(v);
            continue;
        }
        unsigned n, h = 0;
        if (!read_length_code(r, n)) return ended(UnpackEnd::kInputUsedUp);
        if (n == 7) {
            if (!r.byte(v)) return ended(UnpackEnd::kInputUsedUp);
            if (v == kEndMarker) return ended(UnpackEnd::kEndMarker);
            n = v + 25;
        } else if (n >= 8) {
            --n;
        }
        if (n != 2 && !read_distance_high(r, h)) return ended(UnpackEnd::kInputUsedUp);
        if (!r.byte(v)) return ended(UnpackEnd::kInputUsedUp);
        const std::size_t distance = std::size_t{h} * 256 + v;
        // A copy from before the output's start, or from the byte about to be
        // written, would read what was never written.
        if (distance == 0 || distance > at) return ended(UnpackEnd::kBadDistance);
        const std::size_t count = std::min<std::size_t>(n, out.size() - at);
        const uint8_t* from = out.data() + (at - distance);
        uint8_t* to = out.data() + at;
        for (std::size_t i = 0; i < count; ++i)
            to[i] = from[i];
        at += count;
    }
    return result;
}

namespace {

class BitWriter {
  public:
    BitWriter() { out_.assign(kPackedTableHeader, kPackedTableHeader + kPackedTableHeaderSize); }

    void bit(unsigned b) {
        if (used_ == 16) {
            word_at_ = out_.size();
            out_.push_back(0);
            out_.push_back(0);
            used_ = 0;
        }
        if (b) out_[word_at_ + used_ / 8] |= static_cast<uint8_t>(1u << (used_ % 8));
        ++used_;
    }
    void bits_msb_first(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    void byte(unsigned v) { out_.push_back(static_cast<uint8_t>(v)); }

    std::vector<uint8_t> take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
    std::size_t word_at_ = 0;
    int used_ = 16;  // no word open yet
};

// The raw length code n (2 ... 25): its first bit, then 1 bits up to n.
void write_length_code(BitWriter& w, unsigned n) {
    const unsigned b = (n - 2) & 1;
    w.bit(b);
    const unsigned ones = (n - 2 - b) / 2;
    for (unsigned i = 0; i < ones; ++i)
        w.bit(1);
    // The 1 bit that raises n from 22 or more also ends the code.
    if (ones == 0 || n - 2 < 22) w.bit(0);
}

// Inverts read_distance_high for h = 1 ... 31 (after its leading 0 bit).
void write_distance_high(BitWriter& w, unsigned h) {
    if (h <= 2) {
        w.bits_msb_first(h - 1, 3);
        return;
    }
    // The code refines h in up to three steps, h' = 2h + bit - k with k = 1, 7,
    // 14; walk back to the three-bit start v and the bits of each step.
    unsigned steps[3];
    int count = 0;
    unsigned x = h;
    const unsigned offsets[3] = {14, 7, 1};
    const int first = h <= 6 ? 2 : h <= 13 ? 1 : 0;
    for (int s = first; s < 3; ++s) {
        steps[count++] = (x + offsets[s]) & 1;
        x = (x + offsets[s]) >> 1;
    }
    w.bits_msb_first(x, 3);
    for (int i = count - 1; i >= 0; --i)
        w.bit(steps[i]);
}

void write_copy(BitWriter& w, std::size_t length, std::size_t distance) {
    w.bit(1);
    if (length <= 6) {
        write_length_code(w, static_cast<unsigned>(length));
    } else if (length <= 24) {
        write_length_code(w, static_cast<unsigned>(length + 1));
    } else {
        write_length_code(w, 7);
        w.byte(static_cast<unsigned>(length - 25));
    }
    const auto h = static_cast<unsigned>(distance >> 8);
    if (length != 2) {
        if (h == 0) {
            w.bit(1);
        } else {
            w.bit(0);
            write_distance_high(w, h);
        }
    }
    w.byte(static_cast<unsigned>(distance & 255));
}

struct Match {
    std::size_t length = 0, distance = 0;
};

// Hash chains over three-byte prefixes inside the copy window.
class MatchFinder {
  public:
    explicit MatchFinder(std::span<const uint8_t> data) : data_(data) {
        head_.fill(-1);
        prev_.fill(-1);
    }

    void insert(std::size_t pos) {
        if (pos + 3 > data_.size()) return;
        const unsigned h = hash(pos);
        prev_[pos & kWindowMask] = head_[h];
        head_[h] = static_cast<int32_t>(pos);
    }

    Match longest(std::size_t pos) const {
        Match best;
        const std::size_t limit = std::min(kMaxCopyLength, data_.size() - pos);
        if (limit < 2) return best;
        if (limit >= 3) {
            int chain = kMaxChain;
            for (int32_t c = head_[hash(pos)]; c >= 0 && chain-- > 0; c = prev_[c & kWindowMask]) {
                const std::size_t distance = pos - static_cast<std::size_t>(c);
                if (distance > kMaxCopyDistance) break;
                const std::size_t length = match_length(static_cast<std::size_t>(c), pos, limit);
                if (length > best.length) {
                    best = {length, distance};
                    if (length == limit) break;
                }
            }
        }
        if (best.length < 3) {
            best = {};
            // Two-byte copies only reach back 255 bytes.
            for (std::size_t d = 1; d <= kMaxShortCopyDistance && d <= pos; ++d) {
                if (data_[pos - d] == data_[pos] && data_[pos - d + 1] == data_[pos + 1]) {
                    best = {2, d};
                    break;
                }
            }
        }
        return best;
    }

  private:
    static constexpr std::size_t kWindowMask = 8191;
    static constexpr int kMaxChain = 1024;
    static constexpr int kHashBits = 15;

    unsigned hash(std::size_t pos) const {
        const uint32_t v =
            uint32_t{data_[pos]} | uint32_t{data_[pos + 1]} << 8 | uint32_t{data_[pos + 2]} << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    std::size_t match_length(std::size_t from, std::size_t pos, std::size_t limit) const {
        std::size_t n = 0;
        while (n < limit && data_[from + n] == data_[pos + n])
            ++n;
        return n;
    }

    std::span<const uint8_t> data_;
    std::array<int32_t, std::size_t{1} << kHashBits> head_;
    std::array<int32_t, kWindowMask + 1> prev_;
};

}  // namespace

std::vector<uint8_t> pack_table(std::span<const uint8_t> data) {
    BitWriter w;
    auto finder = std::make_unique<MatchFinder>(data);
    std::size_t pos = 0;
    while (pos < data.size()) {
        Match m = finder->longest(pos);
        // One step of lookahead: a literal now may open a longer copy.
        if (m.length >= 2 && m.length < 64 && pos + 1 < data.size()) {
            finder->insert(pos);
            const Match next = finder->longest(pos + 1);
            if (next.length > m.length) {
                w.bit(0);
                w.byte(data[pos]);
                ++pos;
                continue;
            }
            for (std::size_t i = 1; i < m.length; ++i)
                finder->insert(pos + i);
        } else {
            for (std::size_t i = 0; i < std::max<std::size_t>(m.length, 1); ++i)
                finder->insert(pos + i);
        }
        if (m.length >= 2) {
            write_copy(w, m.length, m.distance);
            pos += m.length;
        } else {
            w.bit(0);
            w.byte(data[pos]);
            ++pos;
        }
    }
    // The end marker: length code 7 with the extra byte 255.
    w.bit(1);
    write_length_code(w, 7);
    w.byte(kEndMarker);
    return w.take();
}

}  // namespace kv
