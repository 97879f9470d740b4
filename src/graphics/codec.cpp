#include "graphics/codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/bytes.h"

namespace kv::codec {

namespace {

// Code values as the bit writer takes them, lowest bit first (the bits a
// decoder reads are listed in docs/codec.md).
constexpr uint32_t kPreviousOnce = 1;  // 1 0 0
constexpr uint32_t kAboveOnce = 3;     // 1 1 0
constexpr uint32_t kTwoBack = 13;      // 1 0 1, v = 1
constexpr uint32_t kAboveRight = 15;   // 1 1 1, v = 1
constexpr uint32_t kPreviousRun = 5;   // 1 0 1, then v
constexpr uint32_t kAboveRun = 7;      // 1 1 1, then v
constexpr int kLongRun = 22;           // the run that v = 0 stands for
constexpr int kMaxShortRun = 7;

std::size_t effective_line_length(std::size_t line_length, std::size_t pixel_count) {
    return line_length <= 1 || line_length > pixel_count ? pixel_count : line_length;
}

// Short copies and fills with fixed-size moves: the library calls (or the
// compiler's inline string instructions) cost more than the copy itself at
// these lengths. None of them writes a byte past its run, so that a stream
// that stops early leaves the rest of the output as it was.

// Copies `length` (1 ... 22) bytes that do not overlap their source.
inline void copy_apart(uint8_t* out, const uint8_t* from, std::size_t length) {
    if (length >= 8) {
        if (length > 16) {
            std::memcpy(out, from, 16);
            std::memcpy(out + length - 16, from + length - 16, 16);
        } else {
            std::memcpy(out, from, 8);
            std::memcpy(out + length - 8, from + length - 8, 8);
        }
    } else if (length >= 4) {
        std::memcpy(out, from, 4);
        std::memcpy(out + length - 4, from + length - 4, 4);
    } else if (length >= 2) {
        std::memcpy(out, from, 2);
        out[length - 1] = from[length - 1];
    } else {
        out[0] = from[0];
    }
}

// Sets `length` (1 ... 22) bytes to `byte`.
inline void fill(uint8_t* out, uint8_t byte, std::size_t length) {
    const uint64_t pattern = 0x0101010101010101ull * byte;
    if (length >= 8) {
        std::memcpy(out, &pattern, 8);
        if (length > 16) std::memcpy(out + 8, &pattern, 8);
        std::memcpy(out + length - 8, &pattern, 8);
    } else if (length >= 4) {
        std::memcpy(out, &pattern, 4);
        std::memcpy(out + length - 4, &pattern, 4);
    } else if (length >= 2) {
        std::memcpy(out, &pattern, 2);
        out[length - 1] = byte;
    } else {
        out[0] = byte;
    }
}

}  // namespace

DecodeResult decode(std::span<const uint8_t> stream, std::span<uint8_t> pixels,
                    std::size_t pixel_count, std::size_t line_length) {
    if (pixels.size() < pixel_count) return {DecodeEnd::damaged, 0, 0};
    const std::size_t line = effective_line_length(line_length, pixel_count);

    const uint8_t* in = stream.data();
    const uint8_t* const in_end = in + stream.size();
    uint8_t* const begin = pixels.data();
    uint8_t* const end = begin + pixel_count;
    uint8_t* out = begin;

    // The unread bits of the current control word (and, while a code spans
    // two words, of the next one), lowest first; the bits above `count` are 0.
    uint32_t bits = 0;
    unsigned count = 0;
    DecodeEnd how = DecodeEnd::complete;

    // A control word is read only when a code needs bits that the current
    // one no longer has, so the literal bytes of the current word come first.
    auto refill = [&]() {
        if (in_end - in < 2) return false;
        bits |= uint32_t{load_u16(in)} << count;
        count += 16;
        in += 2;
        return true;
    };

    while (out < end) {
        if (count == 0 && !refill()) {
            how = DecodeEnd::stream_ended;
            break;
        }
        if ((bits & 1) == 0) {
            // A group of literals: every 0 bit up to the next 1 or the end of the word.
            std::size_t group = static_cast<unsigned>(std::countr_zero(bits | (1u << count)));
            group = std::min(group, static_cast<std::size_t>(end - out));
            const std::size_t available = static_cast<std::size_t>(in_end - in);
            if (group > available) {
                if (available > 0) copy_apart(out, in, available);
                out += available;
                in += available;
                how = DecodeEnd::stream_ended;
                break;
            }
            copy_apart(out, in, group);
            out += group;
            in += group;
            bits >>= group;
            count -= static_cast<unsigned>(group);
            continue;
        }
        if (count < 3 && !refill()) {
            how = DecodeEnd::stream_ended;
            break;
        }
        const std::size_t done = static_cast<std::size_t>(out - begin);
        const uint32_t kind = (bits >> 1) & 3;  // bit 1: from above; bit 2: a 6-bit code
        if ((kind & 2) == 0) {
            bits >>= 3;
            count -= 3;
            if (kind == 0) {  // previous byte once more
                if (done < 1) {
                    how = DecodeEnd::damaged;
                    break;
                }
                *out = out[-1];
            } else {  // the byte above
                if (done < line) {
                    how = DecodeEnd::damaged;
                    break;
                }
                *out = *(out - line);
            }
            ++out;
            continue;
        }
        if (count < 6 && !refill()) {
            how = DecodeEnd::stream_ended;
            break;
        }
        const unsigned v = (bits >> 3) & 7;
        bits >>= 6;
        count -= 6;
        if (kind == 2) {  // previous byte: two back (v = 1) or a run
            if (v == 1) {
                if (done < 2) {
                    how = DecodeEnd::damaged;
                    break;
                }
                *out = out[-2];
                ++out;
                continue;
            }
            if (done < 1) {
                how = DecodeEnd::damaged;
                break;
            }
            const std::size_t run =
                std::min<std::size_t>(v == 0 ? kLongRun : v, static_cast<std::size_t>(end - out));
            fill(out, out[-1], run);
            out += run;
            continue;
        }
        // From above: above and one to the right (v = 1) or a run.
        if (v == 1) {
            if (line < 2 || done + 1 < line) {
                how = DecodeEnd::damaged;
                break;
            }
            *out = *(out - line + 1);
            ++out;
            continue;
        }
        if (done < line) {
            how = DecodeEnd::damaged;
            break;
        }
        const std::size_t run =
            std::min<std::size_t>(v == 0 ? kLongRun : v, static_cast<std::size_t>(end - out));
        if (run <= line) {
            copy_apart(out, out - line, run);
        } else {  // the run reads bytes it has just written
            for (std::size_t i = 0; i < run; ++i)
                out[i] = *(out + i - line);
        }
        out += run;
    }

    return {how, static_cast<std::size_t>(out - begin),
            static_cast<std::size_t>(in - stream.data())};
}

namespace {

// Collects codes into 16-bit control words, lowest bit first, and holds the
// literal bytes whose codes are in the current word until the word is full.
class BitWriter {
  public:
    explicit BitWriter(std::span<uint8_t> out) : out_(out) {}

    void code(uint32_t value, unsigned bits) {
        const unsigned old_position = position_;
        word_ |= (value << old_position) & 0xffff;
        position_ += bits;
        if (position_ > 16) {
            flush();
            position_ -= 16;
            word_ = value >> (16 - old_position);
        }
    }

    void literal(uint8_t byte) {
        code(0, 1);
        held_[held_count_++] = byte;
    }

    // Writes the last word (whatever bits it holds) and its literals.
    // Returns false when any part of the stream did not fit.
    bool finish() {
        flush();
        return !overflow_;
    }

    std::size_t size() const { return size_; }

  private:
    void flush() {
        if (overflow_ || out_.size() - size_ < 2 + held_count_) {
            overflow_ = true;
        } else {
            out_[size_] = static_cast<uint8_t>(word_);
            out_[size_ + 1] = static_cast<uint8_t>(word_ >> 8);
            std::memcpy(out_.data() + size_ + 2, held_, held_count_);
            size_ += 2 + held_count_;
        }
        held_count_ = 0;
    }

    std::span<uint8_t> out_;
    std::size_t size_ = 0;
    uint32_t word_ = 0;
    unsigned position_ = 0;
    uint8_t held_[16];  // one word has room for 16 literal codes
    unsigned held_count_ = 0;
    bool overflow_ = false;
};

// Emits a run of `run` equal decisions of one kind (previous byte or above).
void emit_run(BitWriter& writer, std::size_t run, uint32_t once, uint32_t run_kind) {
    while (run > 0) {
        if (run == 1) {
            writer.code(once, 3);
            run = 0;
        } else if (run >= kLongRun) {
            writer.code(run_kind, 6);  // v = 0
            run -= kLongRun;
        } else {
            const std::size_t v = std::min<std::size_t>(run, kMaxShortRun);
            writer.code(static_cast<uint32_t>(8 * v) + run_kind, 6);
            run -= v;
        }
    }
}

}  // namespace

std::optional<std::size_t> encode(std::span<const uint8_t> pixels, std::size_t line_length,
                                  std::span<uint8_t> out) {
    const std::size_t n = pixels.size();
    if (n < 1) return 0;
    const std::size_t line = effective_line_length(line_length, n);
    const uint8_t* p = pixels.data();
    BitWriter writer(out);

    // Pixels from `at` on that equal the one `distance` places before each.
    auto count_equal = [&](std::size_t at, std::size_t distance) {
        std::size_t i = at;
        while (i < n && p[i] == p[i - distance])
            ++i;
        return i - at;
    };

    writer.literal(p[0]);
    std::size_t at = 1;

    // The first decisions never look above; there are `line` of them and each
    // takes at least one pixel, so afterwards there is always a whole line
    // behind the current pixel.
    for (std::size_t decision = 0; decision < line && at < n; ++decision) {
        if (const std::size_t run = count_equal(at, 1); run >= 1) {
            emit_run(writer, run, kPreviousOnce, kPreviousRun);
            at += run;
        } else if (at >= 2 && p[at] == p[at - 2]) {
            writer.code(kTwoBack, 6);
            ++at;
        } else {
            writer.literal(p[at]);
            ++at;
        }
    }

    while (at < n) {
        const std::size_t run = count_equal(at, 1);
        const std::size_t above = count_equal(at, line);
        if (run == 0 && above == 0) {
            if (p[at] == p[at - 2]) {
                writer.code(kTwoBack, 6);
            } else if (p[at] == p[at - line + 1]) {
                writer.code(kAboveRight, 6);
            } else {
                writer.literal(p[at]);
            }
            ++at;
        } else if (run >= above) {
            emit_run(writer, run, kPreviousOnce, kPreviousRun);
            at += run;
        } else {
            emit_run(writer, above, kAboveOnce, kAboveRun);
            at += above;
        }
    }

    if (!writer.finish()) return std::nullopt;
    return writer.size();
}

std::optional<std::span<const uint8_t>> block_stream(std::span<const uint8_t> block) {
    if (block.size() < 4) return std::nullopt;
    const uint32_t length = load_u32(block.data());
    if (length > block.size() - 4) return std::nullopt;
    return block.subspan(4, length);
}

}  // namespace kv::codec
