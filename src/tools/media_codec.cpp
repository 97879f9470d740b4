// Provisional: the image codec for the tools until the graphics codec is in
// the tree; then these two functions call it.
#include <cstring>

#include "image/bytes.h"
#include "tools/media_files.h"

namespace kv {

namespace {

// Packs codes low bit first into 16-bit words and holds literal bytes back, so each word goes out
// ahead of the literals whose flag bits lie in it. decode_pixels reads the stream in that same
// order.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void code(uint32_t v, int k) {
        word_ |= v << pos_;
        pos_ += k;
        // An exactly full word stays until the next code, because a literal flagged by its last
        // bit must still follow it. At pos_ 14 a 6-bit code makes 20: the word goes out, pos_
        // becomes 4, and v >> 2 keeps the four bits that did not fit.
        if (pos_ > 16) {
            flush_word();
            pos_ -= 16;
            word_ = v >> (k - pos_);
        }
    }
    void literal(uint8_t b) {
        // The flag goes first: it may flush the word, and the byte then belongs behind the next
        // one.
        code(0, 1);
        held_.push_back(static_cast<char>(b));
    }
    void finish() { flush_word(); }

private:
    void flush_word() {
        put_u16(out_, static_cast<uint16_t>(word_ & 0xffff));
        out_ += held_;
        held_.clear();
    }
    std::string& out_;
    uint32_t word_ = 0;
    int pos_ = 0;
    std::string held_;
};

// Splits a run into codes for 22, 2 to 7 or 1 pixels, so 30 becomes 22 + 7 + 1. A length field of
// 0 stands for 22; 1 is not sent here, since encode_pixels uses it for its single-pixel copies,
// codes 13 and 15.
void run(BitWriter& w, size_t r, bool above) {
    while (r > 0) {
        if (r == 1) {
            w.code(above ? 3 : 1, 3);
            r = 0;
        } else if (r >= 22) {
            w.code(above ? 7 : 5, 6);
            r -= 22;
        } else {
            const size_t v = r < 7 ? r : 7;
            w.code(static_cast<uint32_t>(8 * v + (above ? 7 : 5)), 6);
            r -= v;
        }
    }
}

}  // namespace

std::string encode_pixels(const IndexedImage& image) {
    const std::vector<uint8_t>& p = image.pixels;
    const size_t n = p.size();
    size_t line = image.width;
    if (line <= 1 || line > n) line = n;
    std::string out;
    if (n < 1) return out;
    BitWriter w(out);
    w.literal(p[0]);
    size_t i = 1;
    auto prev_run = [&](size_t at) {
        size_t r = 0;
        while (at + r < n && p[at + r] == p[at - 1]) ++r;
        return r;
    };
    // d counts codes, not pixels. Each step moves i on by at least one, starting from 1, so the
    // loop ends with i above line or at n, and the lookups p[i - line] and p[i - 2] below stay
    // inside the picture.
    for (size_t d = 0; d < line && i < n; ++d) {
        const size_t r = prev_run(i);
        if (r >= 1) {
            run(w, r, false);
            i += r;
        } else if (i >= 2 && p[i] == p[i - 2]) {
            w.code(13, 6);
            ++i;
        } else {
            w.literal(p[i++]);
        }
    }
    while (i < n) {
        const size_t r = prev_run(i);
        size_t u = 0;
        while (i + u < n && p[i + u] == p[i + u - line]) ++u;
        if (r == 0 && u == 0) {
            if (p[i] == p[i - 2]) w.code(13, 6);
            else if (p[i] == p[i - line + 1]) w.code(15, 6);
            else {
                w.literal(p[i]);
            }
            ++i;
        } else if (r >= u) {
            run(w, r, false);
            i += r;
        } else {
            run(w, u, true);
            i += u;
        }
    }
    w.finish();
    return out;
}

// On false, out has its full size but may be decoded only in part. Bytes left in s after the last
// pixel are not an error.
bool decode_pixels(std::span<const uint8_t> s, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    const size_t n = size_t{width} * height;
    size_t line = width;
    if (line <= 1 || line > n) line = n;
    out.assign(n, 0);
    size_t at = 0, o = 0;
    uint32_t word = 0;
    int left = 0;
    bool ok = true;
    auto bit = [&]() -> int {
        // A word is loaded only when a bit is needed, so that until then at points to the literals
        // behind the current word.
        if (left == 0) {
            if (at + 2 > s.size()) {
                ok = false;
                return 0;
            }
            word = load_u16(&s[at]);
            at += 2;
            left = 16;
        }
        const int b = word & 1;
        word >>= 1;
        --left;
        return b;
    };
    auto v3 = [&]() { return bit() | (bit() << 1) | (bit() << 2); };
    auto put = [&](size_t from) {
        if (from >= o) return (ok = false);
        out[o] = out[from];
        ++o;
        return true;
    };
    while (o < n && ok) {
        if (!bit()) {
            if (!ok || at >= s.size()) return false;
            out[o++] = s[at++];
            continue;
        }
        const int b1 = bit(), b2 = bit();
        if (!ok) break;
        if (!b1 && !b2) {
            if (o < 1) return false;
            put(o - 1);
        } else if (!b1 && b2) {
            const int v = v3();
            if (v == 1) {
                if (o < 2) return false;
                put(o - 2);
            } else {
                const int count = v == 0 ? 22 : v;
                // Copying pixel by pixel lets a run repeat pixels it has just written; a run
                // reaching past n is cut there.
                for (int k = 0; k < count && o < n && ok; ++k)
                    if (o < 1 || !put(o - 1)) return false;
            }
        } else if (b1 && !b2) {
            if (o < line) return false;
            put(o - line);
        } else {
            const int v = v3();
            if (v == 1) {
                if (o + 1 < line) return false;
                put(o - line + 1);
            } else {
                const int count = v == 0 ? 22 : v;
                for (int k = 0; k < count && o < n && ok; ++k)
                    if (o < line || !put(o - line)) return false;
            }
        }
    }
    return ok && o == n;
}

}  // namespace kv
