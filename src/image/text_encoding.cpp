/*
 * Converts text between UTF-8 and a numbered code page through iconv and fails at the first
 * sequence iconv rejects. Encoding turns that position into the offending character; decoding
 * converts its result back and accepts it only if the original bytes return.
 */
#include "image/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace kv {

namespace {

bool ascii_only(std::string_view in) {
    for (unsigned char c : in)
        if (c >= 0x80) return false;
    return true;
}

// Converts all of `in`; false at the first sequence that does not convert.
bool convert(const char* to, const char* from, std::string_view in, std::string& out,
             size_t& failed_at) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // iconv does not know the code page name: pure ASCII text is copied as it is, anything
        // else fails at its first byte of 0x80 or more.
        failed_at = 0;
        if (!ascii_only(in)) {
            for (size_t i = 0; i < in.size(); ++i)
                if (static_cast<unsigned char>(in[i]) >= 0x80) {
                    failed_at = i;
                    break;
                }
            return false;
        }
        out.assign(in);
        return true;
    }
    out.assign(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    bool ok = true;
    while (src_left > 0) {
        if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1)) continue;
        // The output is full, but src still stands at the unread input. Double the buffer and go
        // on; dst is rebuilt from its offset because resize may move the bytes.
        if (errno == E2BIG) {
            const size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dst_left = out.size() - used;
            continue;
        }
        failed_at = static_cast<size_t>(src - in.data());
        ok = false;
        break;
    }
    iconv_close(cd);
    out.resize(static_cast<size_t>(dst - out.data()));
    return ok;
}

std::string iconv_name(uint32_t code_page) {
    char name[24];
    std::snprintf(name, sizeof name, "CP%u", code_page);
    return name;
}

}  // namespace

bool encode_text(std::string_view utf8, uint32_t code_page, std::string& out, std::string& bad) {
    size_t at = 0;
    if (convert(iconv_name(code_page).c_str(), "UTF-8", utf8, out, at)) return true;
    // Widen the position to the whole character: after a rejected e2, the continuation bytes 82
    // and ac are added, so `bad` gets three bytes.
    size_t end = at + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xc0) == 0x80)
        ++end;
    bad.assign(utf8.substr(at, end - at));
    return false;
}

bool decode_text(std::string_view bytes, uint32_t code_page, std::string& utf8) {
    size_t at = 0;
    const std::string name = iconv_name(code_page);
    if (!convert("UTF-8", name.c_str(), bytes, utf8, at)) return false;
    std::string back;
    if (!convert(name.c_str(), "UTF-8", utf8, back, at)) return false;
    // iconv may count a non-reversible conversion as success, so only the return trip shows that
    // the bytes are kept.
    return back == bytes;
}

}  // namespace kv
