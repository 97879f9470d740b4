/*
 * Turns the source lines that describe the image container, rather than the program in it, into
 * fields of c.model. build_directive picks a branch by the line's first word and hands chunk lines
 * on to chunk_directive, which walks their key=value pairs. Errors are reported through c with a
 * position, and the branch then returns, skips the bad entry or goes on, so one pass can report
 * several. ChunkCounts travels alongside: its no_blocks decides whether a text count is allowed,
 * and the count is stored back in it.
 */
#include "tools/source/build_chunks.h"

#include <array>
#include <cctype>
#include <cstdlib>

#include "tools/source/literals.h"

namespace kv {

namespace {

// Bytes given as "hex digits" (a chunk's tail, CLASS and STRUC bytes).
bool hex_bytes_value(BuildContext& c, const Token& t, std::string& out) {
    std::string hex;
    // The order matters: only a text token is decoded, and only decoded text is read as
    // hexadecimal digits.
    if (t.kind != TokenKind::kText || !decode_plain(c, t, hex) || !bytes_from_hex(hex, out)) {
        c.error(t.pos, "bad bytes, expected an even number of hexadecimal digits in quotes");
        return false;
    }
    return true;
}

// Pairs take effect as they are read, so those ahead of a bad one have already changed the model
// when this returns.
void chunk_directive(BuildContext& c, const SourceLine& line, ChunkCounts& counts) {
    const Tokens& t = line.tokens;
    if (t.size() < 2 || t[1].kind != TokenKind::kIdent) {
        c.error(line.pos, "a chunk line without a chunk name, expected chunk NAME key=value ...");
        return;
    }
    int n = -1;
    std::string upper = t[1].text;
    // This c is a character and hides the build context inside the loop. The cast to unsigned char
    // is needed because toupper is undefined for negative values other than EOF.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int k = 0; k < kChunkCount; ++k) {
        std::string name = kChunkNames[k];
        // Names are compared up to the first space; a name without one is kept whole, since find
        // then gives npos.
        name = name.substr(0, name.find(' '));
        if (name == upper) n = k;
    }
    if (n < 0) {
        c.error(t[1].pos, "an unknown chunk '" + t[1].text +
                              "', expected a chunk name such as CLASS or TEXT");
        return;
    }
    for (size_t i = 2; i < t.size();) {
        // Asks for a key, an equals sign and at least one token after them. The branches below can
        // therefore use t[i] for their first value without checking the size again.
        if (i + 2 >= t.size() + 0 || t[i].kind != TokenKind::kIdent || t[i + 1].text != "=") {
            c.error(t[i].pos,
                    describe(t[i]) + ", expected extra=a,b,c,d, count=N or bytes=\"hex\"");
            return;
        }
        const std::string key = t[i].text;
        i += 2;
        if (key == "extra") {
            // Reads seven tokens for extra=1,2,3,4: four numbers, with a comma after each of the
            // first three. Only the first number is known to exist, so the size is checked again
            // at every step.
            for (int k = 0; k < 4; ++k) {
                auto v = i < t.size() ? integer_of(t[i]) : std::nullopt;
                if (!v) {
                    c.error(i < t.size() ? t[i].pos : line.pos,
                            "a bad extra word, expected four numbers a,b,c,d");
                    return;
                }
                c.model.extra[n][k] = static_cast<uint32_t>(*v);
                ++i;
                if (k < 3 && (i >= t.size() || t[i].kind != TokenKind::kComma)) {
                    c.error(i < t.size() ? t[i].pos : line.pos,
                            "a missing ',', expected four numbers a,b,c,d");
                    return;
                }
                if (k < 3) ++i;
            }
        } else if (key == "tail") {
            if (!hex_bytes_value(c, t[i], c.model.tails[n])) return;
            ++i;
        } else if (key == "name") {
            std::string name;
            // The 8 bytes are counted after decoding, not as the text is written in the source.
            if (t[i].kind != TokenKind::kText || !decode_plain(c, t[i], name) || name.size() != 8) {
                c.error(t[i].pos, "a bad chunk name, expected a text of 8 bytes");
                return;
            }
            c.model.names[n] = name;
            ++i;
        } else if (key == "count" && n == kChunkText) {
            // no_blocks must be set before this line is handled, or the count is refused. The
            // number goes to counts and not to the model, unlike the counts of CLASS and STRUC.
            auto v = integer_of(t[i]);
            if (!v || !counts.no_blocks) {
                c.error(t[i].pos,
                        "a text count, expected it only with languages none (texts without "
                        "blocks)");
                return;
            }
            counts.text_count = static_cast<uint32_t>(*v);
            ++i;
        } else if ((key == "count" || key == "bytes") && (n == kChunkClass || n == kChunkStruc)) {
            if (key == "count") {
                auto v = integer_of(t[i]);
                if (!v) {
                    c.error(t[i].pos, describe(t[i]) + ", expected a count");
                    return;
                }
                (n == kChunkClass ? c.model.class_count : c.model.struc_count) =
                    static_cast<uint32_t>(*v);
            } else if (!hex_bytes_value(
                           c, t[i], n == kChunkClass ? c.model.class_bytes : c.model.struc_bytes)) {
                return;
            }
            ++i;
        } else {
            // i has already moved past the key and the equals sign, so i - 2 points back at the
            // key. A count or bytes key on a chunk that does not take it ends up here too.
            c.error(t[i - 2].pos, "the key '" + key + "' for chunk " + upper +
                                      ", expected extra, name or tail (any chunk), count or "
                                      "bytes (CLASS and STRUC)");
            return;
        }
    }
}

}  // namespace

void build_directive(BuildContext& c, const SourceLine& line, ChunkCounts& counts) {
    // An empty line, or one that does not start with an identifier, gives an empty head. That
    // matches no branch, so nothing is changed or reported, and the same holds for an unknown
    // word.
    const std::string head =
        !line.tokens.empty() && line.tokens[0].kind == TokenKind::kIdent ? line.tokens[0].text : "";
    const Tokens& t = line.tokens;
    if (head == "scrambled") {
        if (t.size() != 1)
            c.error(t[1].pos, describe(t[1]) + " after scrambled, expected the end of the line");
        c.model.scrambled = true;
    } else if (head == "header") {
        // header word1=N
        Tokens rest(t.begin() + 1, t.end());
        // Walks in steps of three tokens: word1, the equals sign and the number. If word1 is given
        // twice, the last value stays.
        for (size_t i = 0; i < rest.size(); i += 3) {
            if (i + 2 >= rest.size() || rest[i].kind != TokenKind::kIdent ||
                rest[i].text != "word1" || rest[i + 1].text != "=" || !integer_of(rest[i + 2])) {
                c.error(rest[i].pos, describe(rest[i]) + ", expected word1=N");
                return;
            }
            c.model.header_word1 = static_cast<uint32_t>(*integer_of(rest[i + 2]));
        }
    } else if (head == "imports") {
        std::vector<std::string> names;
        for (const auto& child : line.children) {
            if (child->tokens.size() != 1 || (child->tokens[0].kind != TokenKind::kText &&
                                              child->tokens[0].kind != TokenKind::kIdent &&
                                              child->tokens[0].kind != TokenKind::kElement)) {
                c.error(child->pos, "a bad import line, expected one name or one \"text\"");
                // Goes on with the next line, so that all bad import lines are reported in one
                // pass.
                continue;
            }
            std::string name = child->tokens[0].text;
            if (child->tokens[0].kind == TokenKind::kText &&
                !decode_plain(c, child->tokens[0], name))
                continue;
            // An import name's length is stored in one byte, as make_sample_image.cpp writes it,
            // so 255 is the longest that fits. A longer name is reported but still added to the
            // list.
            if (name.size() > 255)
                c.error(child->pos, "a name longer than 255 bytes, expected a shorter name");
            names.push_back(name);
        }
        // Replaces the whole list, so a second imports line discards the first. Order and
        // duplicates are kept as written, which matters because tree items refer to an import by
        // its index.
        c.model.imports = names;
    } else if (head == "chunk") {
        chunk_directive(c, line, counts);
    } else if (head == "palette") {
        if (t.size() == 2 && t[1].kind == TokenKind::kIdent && t[1].text == "none") {
            c.model.palette.clear();
            return;
        }
        if (t.size() != 1) {
            c.error(t[1].pos,
                    describe(t[1]) + " after palette, expected none or entry lines below");
            return;
        }
        // Entries replace the palette instead of adding to it. With no lines below, the palette
        // ends up empty, just as with none.
        c.model.palette.clear();
        for (const auto& child : line.children) {
            std::array<uint8_t, 4> e{};
            bool ok = child->tokens.size() == 4;
            for (size_t k = 0; ok && k < 4; ++k) {
                auto v = integer_of(child->tokens[k]);
                ok = v && *v >= 0 && *v <= 255;
                if (ok) e[k] = static_cast<uint8_t>(*v);
            }
            if (!ok) {
                c.error(child->pos,
                        "a bad palette entry, expected four numbers 0 ... 255 (blue green red "
                        "zero)");
                // Only the bad entry is left out; the lines after it are still checked and added.
                continue;
            }
            c.model.palette.push_back(e);
        }
    }
}

}  // namespace kv
