/*
 * Builds an image model out of source text. build_source parses the text into an outline of token
 * lines and gives it to Builder::run, which grows three trees of Nodes (global, local and program)
 * and fills the constant pools. Order carries the design: text blocks exist before texts,
 * declarations are flattened into numbered tables before bodies refer to them, and values known
 * only later wait as queued functions. Errors are collected while building goes on, and a source
 * without errors is walked once more for warnings about what the runtime's compiler would drop. At
 * the end both lists are sorted, shortened and can be formatted for display.
 */
#include "tools/source/builder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/form_rules.h"
#include "interp/elements.h"
#include "platform/bytes.h"
#include "process/code_page.h"
#include "process/language.h"
#include "tools/media_files.h"
#include "tools/source/build_chunks.h"
#include "tools/source/build_context.h"
#include "tools/source/build_media.h"
#include "tools/source/language.h"
#include "tools/source/literals.h"

namespace kv {

namespace {

// Attributes of one item: {flags=0x80 data=3 name="x" ...}.
struct Attrs {
    // An unset value means that the source did not give the attribute, and apply then leaves the
    // item's field as it is. A name can come as a text (name_text) or as the number of a text
    // (name_index).
    std::optional<int64_t> flags, links, table, index, chunk, data, icon, id, name_index;
    Tokens name_text;
    bool any() const {
        return flags || links || table || index || chunk || data || icon || id || name_index ||
               !name_text.empty();
    }
};

// Node and Scope point at each other, so one of them has to be declared ahead.
struct Scope;

// One item of a tree under construction. A node owns its children, and its address stays the same
// when the owning pointer is moved into a list, which is what lets scopes and queued functions
// refer to nodes by plain pointers.
struct Node {
    TreeLine line;
    std::vector<std::unique_ptr<Node>> children;
    // The position in the flattened table, or -1 before flatten has run. References copy this
    // number, so their target's tree must be laid out first.
    int index = -1;
    SourcePos pos;
    const Scope* callee = nullptr;  // for calls: the callee's declarations
    std::string label;              // declarations: the name the source gives them
};

// Maps a declared name to its node, without owning it. One scope covers the whole global tree, and
// each define has its own, in which nested declarations share one flat set of names.
struct Scope {
    std::map<std::string, Node*> labels;
};

// Ties together the stages of one define: `node` is its item in the local tree, `body` the source
// line of its commands, and `body_node` what the second pass built from that line. `node` stays
// null when the define line itself is faulty, and the other two stay null without a body.
struct Define {
    std::string label;
    Node* node = nullptr;
    Scope scope;
    const SourceLine* body = nullptr;
    Node* body_node = nullptr;
};

// One text block of the image. A language may have several blocks, so the language alone does not
// name one; the pair of id and occurrence does.
struct Block {
    uint32_t id;
    int occurrence;  // 1 for the first block of a language
    uint32_t code_page;
};

// Carries the state of one build: the growing trees, the names in scope, the queued fixes and the
// lists for the warnings. An object is meant for a single run, since run moves the finished model
// out.
class Builder {
  public:
    Builder(const BuildOptions& options, std::vector<SourceError>& errors)
        : options_(options), errors_(errors) {}

    // Each stage relies on numbers that an earlier one has settled, so the calls cannot be swapped
    // freely. Pool sizes and text numbers grow in the order of these stages, which makes that
    // order visible in the image.
    ImageModel run(const SourceOutline& outline) {
        model_.palette = palette_chunk_entries();
        // Has to come before anything that stores a text: alloc_text looks blocks up by language
        // and writes into model_.text_blocks, which is sized here.
        scan_languages(outline);
        for (const auto& line : outline.lines)
            build_directive(ctx_, *line, counts_);
        // Values on pool lines get their indexes before those of the declarations, wherever the
        // pool lines stand in the source.
        for (const auto& line : outline.lines)
            if (first_ident(*line) == "pool") pool(*line);
        // Defines first: GLOBAL function declarations name them.
        for (const auto& line : outline.lines)
            if (first_ident(*line) == "define") {
                auto d = std::make_unique<Define>();
                d->label = line->tokens.size() > 1 && line->tokens[1].kind == TokenKind::kIdent
                               ? line->tokens[1].text
                               : std::string();
                if (!d->label.empty()) {
                    // A repeated name is an error, and the label keeps pointing at the first
                    // define. The second is still kept and built, so that errors inside it are
                    // found too.
                    if (define_by_label_.count(d->label))
                        error(line->tokens[1].pos,
                              "a second define '" + d->label + "', expected each define once");
                    else
                        define_by_label_[d->label] = d.get();
                }
                // Pass 1 finds the Define again through its line, which also works for a define
                // with a missing or repeated name.
                define_lines_[line.get()] = d.get();
                defines_.push_back(std::move(d));
            }
        // Pass 1: declarations, in source order.
        for (const auto& line : outline.lines) {
            const std::string head = first_ident(*line);
            if (is_directive(head) || head == "pool") continue;
            if (head == "define") {
                define(*line, *define_lines_[line.get()]);
            } else if (head == "body") {
                // A body at the top level has no define and so no local names; it is only queued
                // here, together with the bodies that define() collects.
                bodies_.push_back({line.get(), nullptr});
            } else {
                if (auto node = declaration(*line, kTreeGlobal, global_scope_, 0))
                    global_.push_back(std::move(node));
            }
        }
        // Gives the nodes of both declaration trees their indexes. The fixes below and the
        // references made in pass 2 read them.
        flatten(global_, model_.trees[kTreeGlobal]);
        flatten(local_, model_.trees[kTreeLocal]);
        // These fill in what a declaration could not know on its own line: the define that a
        // global function runs, and the pictures of map cells given by name, both of which may be
        // declared further down.
        for (auto& fix : after_declarations_)
            fix();
        // Pass 2: bodies, in source order.
        for (auto& b : bodies_) {
            // All declarations are numbered by now, so a body can refer to ones that stand below
            // it in the source.
            auto node = body(*b.line, b.define ? &b.define->scope : nullptr);
            if (!node) continue;  // the error is reported
            if (b.define) b.define->body_node = node.get();
            // Remembered for check_program, which warns when no function item leads to such a
            // body.
            if (!b.define) outside_defines_.insert(node.get());
            program_.push_back(std::move(node));
        }
        // The bodies get their indexes here, and the functions in after_bodies_ then write them
        // into the items of the defines.
        flatten(program_, model_.trees[kTreeProgram]);
        for (auto& fix : after_bodies_)
            fix();
        // Runs after the other fixes because it copies function IDs out of the finished tables.
        for (auto& fix : pending_raw_refs_)
            fix();
        // flatten copies the lines, so changes made to nodes since the first layout are not in the
        // model yet. No node has been added or removed, so the second layout gives the same
        // indexes and brings the corrected fields along.
        flatten(global_, model_.trees[kTreeGlobal]);
        flatten(local_, model_.trees[kTreeLocal]);
        flatten(program_, model_.trees[kTreeProgram]);
        finish_texts();
        // The checks assume a whole program. After an error some nodes are missing, and warnings
        // about the remains would mislead.
        if (errors_.empty()) check_program();
        // Runs parallel to the program table: entry i is the source position of program item i. It
        // is filled by index, with an empty position where no node claims a place.
        program_places_.assign(model_.trees[kTreeProgram].size(), SourcePos{});
        std::function<void(const Node&)> place = [&](const Node& n) {
            if (n.index >= 0 && static_cast<size_t>(n.index) < program_places_.size())
                program_places_[static_cast<size_t>(n.index)] = n.pos;
            for (const auto& c : n.children)
                place(*c);
        };
        for (const auto& body : program_)
            place(*body);
        return std::move(model_);
    }

  private:
    // ---- errors and small helpers ---------------------------------------

    void error(SourcePos pos, const std::string& message) { errors_.push_back({pos, message}); }

    // Gives an empty string for a line that does not begin with a name, so callers can compare the
    // result without testing for that case.
    static std::string first_ident(const SourceLine& line) {
        return !line.tokens.empty() && line.tokens[0].kind == TokenKind::kIdent
                   ? line.tokens[0].text
                   : std::string();
    }
    // Pass 1 skips these lines because the earlier stages have dealt with them. A directive
    // missing from this list would be read as a declaration and reported as an unknown element.
    static bool is_directive(const std::string& head) {
        return head == "languages" || head == "scrambled" || head == "imports" || head == "chunk" ||
               head == "header" || head == "palette";
    }

    // Splits `{...}` groups off a token list (outside parentheses when `top`).
    bool take_attrs(Tokens& tokens, Attrs& attrs) {
        // Collects the remaining tokens in a new list and replaces the caller's only on success.
        // Several groups on a line add up in the same Attrs, a later value replacing an earlier
        // one. Groups inside parentheses stay where they are, for they belong to an operand there
        // and are read by take_item_attrs.
        Tokens rest;
        int depth = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == TokenKind::kOpenParen) ++depth;
            if (t.kind == TokenKind::kCloseParen) --depth;
            if (t.kind == TokenKind::kOpenBrace && depth == 0) {
                size_t end = i + 1;
                while (end < tokens.size() && tokens[end].kind != TokenKind::kCloseBrace)
                    ++end;
                if (end == tokens.size()) {
                    error(t.pos, "an unclosed '{', expected '}' at the end of the attributes");
                    return false;
                }
                if (!parse_attrs(tokens, i + 1, end, attrs)) return false;
                // Stops on the closing brace; the loop's own step then moves past it.
                i = end;
                continue;
            }
            rest.push_back(t);
        }
        tokens = std::move(rest);
        return true;
    }

    // Reads the tokens from i up to, but not including, `end`, the place of the closing brace.
    // Commas between pairs are optional. The span may be the whole line, so tests are made against
    // `end` and not against its size.
    bool parse_attrs(TokenSpan t, size_t i, size_t end, Attrs& a) {
        while (i < end) {
            if (t[i].kind == TokenKind::kComma) {
                ++i;
                continue;
            }
            // The key and its '=' both have to lie inside the group. A missing value, as in
            // {flags=}, passes this test and is caught just below.
            if (t[i].kind != TokenKind::kIdent || i + 2 > end ||
                t[i + 1].kind != TokenKind::kOperator || t[i + 1].text != "=") {
                error(t[i].pos, describe(t[i]) + " in attributes, expected key=value");
                return false;
            }
            const std::string key = t[i].text;
            i += 2;
            if (i >= end) {
                error(t[i - 1].pos, "an attribute without a value, expected a number after '='");
                return false;
            }
            // A name may be a run of texts, one per language, as in name="yes" cs:"ano". A number
            // after name= falls through to the table below and sets name_index.
            if (key == "name" && t[i].kind == TokenKind::kText) {
                while (i < end && t[i].kind == TokenKind::kText)
                    a.name_text.push_back(t[i++]);
                continue;
            }
            std::optional<int64_t> v = integer_of(t[i]);
            if (!v) {
                error(t[i].pos, describe(t[i]) + " for " + key + ", expected a whole number");
                return false;
            }
            ++i;
            std::optional<int64_t>* slot = key == "flags"   ? &a.flags
                                           : key == "links" ? &a.links
                                           : key == "table" ? &a.table
                                           : key == "index" ? &a.index
                                           : key == "chunk" ? &a.chunk
                                           : key == "data"  ? &a.data
                                           : key == "icon"  ? &a.icon
                                           : key == "id"    ? &a.id
                                           : key == "name"  ? &a.name_index
                                                            : nullptr;
            if (!slot) {
                // By now i has moved past the key, the '=' and the value, so i - 3 is the key
                // again.
                error(t[i - 3].pos,
                      "an unknown attribute '" + key +
                          "', expected flags, links, table, index, chunk, data, icon, name or id");
                return false;
            }
            *slot = v;
        }
        return true;
    }

    // Writes the given attributes over what the builder worked out, so it runs after the defaults
    // are set. `name_done` is for callers that have stored the name text themselves; without it
    // the text would be allocated twice.
    void apply(Node& node, const Attrs& a, bool name_done = false) {
        TreeItem& it = node.line.item;
        if (!name_done && !a.name_text.empty() && !a.name_index) it.name = alloc_text(a.name_text);
        // The two low bits belong to links and are cleared from flags: flags=0x83 stores 0x80, and
        // links=3 sets those bits separately. The value replaces the flags set so far; it is not
        // added to them.
        if (a.flags) it.flags = static_cast<int32_t>(*a.flags) & ~3;
        if (a.links) node.line.links = static_cast<int>(*a.links & 3);
        if (a.table) {
            it.table = static_cast<int32_t>(*a.table);
            // An item that no longer refers to the import table has no use for an import name.
            if (it.table != kTableImport) node.line.import_name.reset();
        }
        if (a.index) {
            // A number given by the source takes the place of the name, so the name is dropped.
            it.index = static_cast<int32_t>(*a.index);
            node.line.import_name.reset();
        }
        if (a.chunk) it.data_chunk = static_cast<int32_t>(*a.chunk);
        if (a.data) it.data_index = static_cast<int32_t>(*a.data);
        if (a.icon) it.icon = static_cast<int32_t>(*a.icon);
        if (a.id) it.function_id = static_cast<int32_t>(*a.id);
        if (a.name_index) it.name = static_cast<int32_t>(*a.name_index);
    }

    // ---- languages and texts --------------------------------------------

    struct TagKey {
        // Names one text block: the tag cs means {cs, 1} and cs.2 means {cs, 2}.
        uint32_t id;
        int occurrence;
    };

    // Without a dot the first block is meant. The part after the dot must give at least 1, so
    // "cs.0" fails, and so does "cs.x", which atoi reads as 0. The caller decides whether a
    // failure is worth an error.
    std::optional<TagKey> parse_tag(const std::string& tag) {
        std::string base = tag;
        int occurrence = 1;
        if (size_t dot = tag.find('.'); dot != std::string::npos) {
            base = tag.substr(0, dot);
            occurrence = std::atoi(tag.c_str() + dot + 1);
            if (occurrence < 1) return std::nullopt;
        }
        auto id = parse_language_tag(base);
        if (!id) return std::nullopt;
        return TagKey{*id, occurrence};
    }

    // Collects the tags of texts in a line and the lines below it. Tags that cannot be read are
    // passed over silently, because alloc_text reports them at the text.
    void scan_tokens(const SourceLine& line, std::vector<TagKey>& used) {
        for (const Token& t : line.tokens)
            if (t.kind == TokenKind::kText && !t.tag.empty())
                if (auto key = parse_tag(t.tag)) used.push_back(*key);
        for (const auto& c : line.children)
            scan_tokens(*c, used);
    }

    // Settles the list of text blocks in two steps: first those of the languages line, in its
    // order, then blocks for tags that occur in texts but are not listed. The first block matters
    // most, for it receives the texts without a tag.
    void scan_languages(const SourceOutline& outline) {
        bool directive = false;
        for (const auto& line : outline.lines) {
            if (first_ident(*line) != "languages") continue;
            // A second line is reported and skipped, so it cannot change the blocks of the first.
            if (directive) {
                error(line->pos, "a second languages line, expected one");
                continue;
            }
            directive = true;
            const Tokens& t = line->tokens;
            // With "languages none" the image gets no text blocks at all, and the flag also stops
            // the second step from adding blocks for tags.
            if (t.size() == 2 && t[1].kind == TokenKind::kIdent && t[1].text == "none") {
                counts_.no_blocks = true;
                continue;
            }
            for (size_t i = 1; i < t.size(); ++i) {
                if (t[i].kind != TokenKind::kIdent) {
                    error(t[i].pos, describe(t[i]) + ", expected a language tag such as en or cs");
                    continue;
                }
                auto id = parse_language_tag(t[i].text);
                if (!id) {
                    error(t[i].pos, "an unknown language '" + t[i].text +
                                        "', expected a tag such as en, cs or lang0");
                    continue;
                }
                // The code page comes from the language unless the source gives another one after
                // '='.
                uint32_t cp = code_page_of_language(*id);
                int occurrence = 1;
                // Listing a language twice makes two blocks: "en en" gives the occurrences 1 and
                // 2, and texts reach the second as en.2.
                for (const Block& b : blocks_)
                    if (b.id == *id) ++occurrence;
                blocks_.push_back({*id, occurrence, cp});
                // Reads the optional code page, as in cs=1250, and then skips the '=' and the
                // number. Without a number the rest of the line is left unread, since it is
                // unclear where the next tag starts.
                if (i + 1 < t.size() && t[i + 1].kind == TokenKind::kOperator &&
                    t[i + 1].text == "=") {
                    if (i + 2 >= t.size() || !integer_of(t[i + 2])) {
                        error(t[i + 1].pos, "a code page missing, expected tag=1250");
                        break;
                    }
                    blocks_.back().code_page = static_cast<uint32_t>(*integer_of(t[i + 2]));
                    i += 2;
                }
            }
            if (blocks_.empty() && !counts_.no_blocks)
                error(line->pos, "a languages line without languages, expected tags or none");
        }
        // A source with no languages line gets one English block, so that plain texts have a place
        // to go.
        if (!directive) blocks_.push_back({kEnglishId, 1, kDefaultCodePage});
        std::vector<TagKey> used;
        for (const auto& line : outline.lines)
            scan_tokens(*line, used);
        for (const TagKey& key : used) {
            if (find_block(key) >= 0) continue;
            if (counts_.no_blocks) continue;  // reported where the text is
            // Blocks of a language come in order: tag.2 needs tag.
            int have = 0;
            for (const Block& b : blocks_)
                if (b.id == key.id) ++have;
            // With one cs block listed and a text tagged cs.3, `have` starts at 1 and the loop
            // adds the occurrences 2 and 3.
            while (have < key.occurrence)
                blocks_.push_back({key.id, ++have, code_page_of_language(key.id)});
        }
        // blocks_ and model_.text_blocks stay parallel from here on: a number from find_block is
        // valid in both.
        model_.text_blocks.resize(blocks_.size());
        for (size_t b = 0; b < blocks_.size(); ++b) {
            model_.text_blocks[b].language_id = blocks_[b].id;
            model_.text_blocks[b].code_page = blocks_[b].code_page;
        }
    }

    // Gives the index of the block with this language and occurrence, or -1 when there is none.
    int find_block(const TagKey& key) const {
        for (size_t b = 0; b < blocks_.size(); ++b)
            if (blocks_[b].id == key.id && blocks_[b].occurrence == key.occurrence)
                return static_cast<int>(b);
        return -1;
    }

    // Turns a text body (UTF-8 with escapes) into the block's code-page bytes.
    bool encode_body(const Token& t, uint32_t code_page, std::string& out) {
        // Ordinary characters gather in `run` and are converted together, while bytes written as
        // escapes go to the output unconverted. On failure the error is already reported and `out`
        // may hold the part before the bad character.
        out.clear();
        std::string run;
        auto flush = [&]() {
            if (run.empty()) return true;
            std::string bytes, bad;
            if (!encode_exactly(run, code_page, bytes, bad)) {
                error(t.pos, "the character '" + bad + "' has no form in code page " +
                                 std::to_string(code_page) +
                                 ", expected characters of the language's code page or \\xNN");
                return false;
            }
            out += bytes;
            run.clear();
            return true;
        };
        for (const LiteralPart& part : literal_parts(t.text)) {
            if (!part.raw_byte) {
                run += part.text;
                continue;
            }
            // The characters before a raw byte must be written out first, or the byte would land
            // ahead of them.
            if (!flush()) return false;
            out += part.text;
        }
        return flush();
    }

    // Adds one slot to the texts of each block, so a text number means the same text in every
    // language. A language for which the source gives no variant keeps an empty string there. The
    // count goes up even when there are no blocks.
    int new_text() {
        for (auto& b : model_.text_blocks)
            b.texts.resize(text_count_ + 1);
        return static_cast<int>(text_count_++);
    }

    // A text value: default text and tag:"variant" texts.
    int alloc_text(const Tokens& texts) {
        // The number is taken before the tokens are looked at and returned even after an error, so
        // that building can go on. An empty token list gives an empty text, which is the default
        // of a text constant.
        const int index = new_text();
        std::set<int> seen;
        for (const Token& t : texts) {
            // A text without a tag goes to the first block, the first language listed.
            int block = 0;
            if (!t.tag.empty()) {
                auto key = parse_tag(t.tag);
                if (!key) {
                    error(t.pos, "an unknown language tag '" + t.tag +
                                     "', expected a tag such as en, cs or lang0");
                    continue;
                }
                block = find_block(*key);
            }
            // An untagged text has block 0 even when no blocks exist, hence the second test. An
            // empty text loses nothing by having no block, so it passes without an error.
            if (block < 0 || blocks_.empty()) {
                if (t.text.empty()) continue;
                error(t.pos,
                      "a text but no language block for it, expected a languages line that lists "
                      "its language");
                continue;
            }
            // Two texts can meet in one block without looking alike: if en is the first language,
            // "a" and en:"b" both belong to block 0.
            if (!seen.insert(block).second) {
                error(t.pos,
                      "a second text for one language, expected tag:\"...\" for the other "
                      "languages' texts");
                continue;
            }
            // The result is not needed here, since encode_body reports its own error and the slot
            // exists either way.
            encode_body(
                t, blocks_[static_cast<size_t>(block)].code_page,
                model_.text_blocks[static_cast<size_t>(block)].texts[static_cast<size_t>(index)]);
        }
        return index;
    }

    // Lets a declared name serve as the item's name text. The label is wrapped in an untagged text
    // token, so it goes through the same encoding and lands in the first block.
    int alloc_label_text(const std::string& label, SourcePos pos) {
        Token t;
        t.kind = TokenKind::kText;
        t.pos = pos;
        // The label's characters stand for themselves: no escapes.
        for (char c : label) {
            if (c == '\\')
                t.text += "\\\\";
            else
                t.text.push_back(c);
        }
        return alloc_text({t});
    }

    // Runs when no more texts will be allocated. A count given in the source may raise the image's
    // text count above the number of texts built, but a lower one is an error, for texts would
    // fall outside it.
    void finish_texts() {
        model_.text_count = text_count_;
        if (counts_.text_count) {
            if (*counts_.text_count < text_count_)
                error({1, 1}, "a text count of " + std::to_string(*counts_.text_count) +
                                  " below the " + std::to_string(text_count_) +
                                  " texts of the source, expected at least that many");
            else
                model_.text_count = *counts_.text_count;
        }
    }

    // ---- top-level directives --------------------------------------------

    // ---- constants -----------------------------------------------------

    int pool_for(int chunk) {
        switch (chunk) {
            case kChunkReal:
                return static_cast<int>(model_.reals.size());
            case kChunkText:
                return static_cast<int>(text_count_);
            case kChunkBool:
                return static_cast<int>(model_.logics.size());
            case kChunkPicture:
                return static_cast<int>(model_.pictures.size());
            case kChunkMap:
                return static_cast<int>(model_.maps.size());
            case kChunkBackground:
                return static_cast<int>(model_.backgrounds.size());
            case kChunkSprite:
                return static_cast<int>(model_.sprites.size());
            case kChunkSound:
                return static_cast<int>(model_.sounds.size());
            case kChunkMusic:
                return static_cast<int>(model_.music.size());
            default:
                return -1;
        }
    }

    // Each indented line below becomes one constant, in source order. The indexes are not kept:
    // they follow from the order and are what {data=N} refers to.
    void pool(const SourceLine& line) {
        const Tokens& t = line.tokens;
        const int chunk =
            t.size() == 2 && t[1].kind == TokenKind::kIdent ? pool_chunk(t[1].text) : -1;
        // Covers a missing name, extra tokens and a name that is no pool. The values below are
        // then skipped, since their type is unknown.
        if (chunk < 0) {
            error(line.pos,
                  "a bad pool line, expected pool and one of real, text, logic, picture, map, "
                  "background, sprite, sound, music");
            return;
        }
        for (const auto& c : line.children) {
            if (!c->children.empty())
                error(c->children[0]->pos,
                      "an indented line in a pool, expected one value per line");
            alloc_value(chunk, c->tokens, c->pos, -1);
        }
    }

    // Appends a constant of `chunk` from value tokens (empty: the type's
    // default); returns its index. `function_id` picks number forms.
    int alloc_value(int chunk, const Tokens& v, SourcePos pos, int32_t function_id) {
        (void)function_id;
        switch (chunk) {
            case kChunkReal: {
                double d = 0;
                // No tokens leave the default 0. On a bad number nothing is appended, and
                // parse_real has reported the error.
                if (!v.empty() && !parse_real(v, d)) return -1;
                model_.reals.push_back(d);
                return static_cast<int>(model_.reals.size() - 1);
            }
            case kChunkBool: {
                // A logic constant is kept as a byte. The words true and false give 1 and 0, and
                // other byte values can be written as numbers.
                uint8_t b = 0;
                if (v.size() == 1 && v[0].kind == TokenKind::kIdent &&
                    (v[0].text == "true" || v[0].text == "false")) {
                    b = v[0].text == "true";
                } else if (v.size() == 1 && integer_of(v[0]) && *integer_of(v[0]) >= 0 &&
                           *integer_of(v[0]) <= 255) {
                    b = static_cast<uint8_t>(*integer_of(v[0]));
                } else if (!v.empty()) {
                    error(v[0].pos,
                          describe(v[0]) +
                              " for a logic value, expected true, false or a byte 0 ... 255");
                    return -1;
                }
                model_.logics.push_back(b);
                return static_cast<int>(model_.logics.size() - 1);
            }
            case kChunkText: {
                // The kinds are tested before alloc_text is called, so a wrong value does not use
                // up a text number.
                for (const Token& t : v)
                    if (t.kind != TokenKind::kText) {
                        error(t.pos,
                              describe(t) +
                                  " for a text value, expected \"text\" and tag:\"text\" variants");
                        return -1;
                    }
                return alloc_text(v);
            }
            case kChunkMap:
                return map_value(v, pos);
            default:
                return build_media(ctx_, chunk, v, pos);
        }
    }

    // Cells given by a picture's name cannot be filled yet, because the picture may be declared
    // further down. Such a cell is queued and receives the picture's data index after pass 1.
    int map_value(const Tokens& v, SourcePos pos) {
        std::vector<NamedCell> named;
        const int index = build_map(ctx_, v, pos, named);
        for (const NamedCell& cell : named)
            after_declarations_.push_back([this, cell]() {
                auto it = global_scope_.labels.find(cell.label);
                // Only the global scope is searched, and the name must belong to a picture
                // declaration; a local picture or a variable of another type is reported at the
                // map.
                if (it == global_scope_.labels.end() ||
                    it->second->line.item.function_id != element::kPicture) {
                    error(cell.pos, "the map cell '" + cell.label +
                                        "' names no global picture, expected a picture's name");
                    return;
                }
                model_.maps[cell.map].cells[cell.cell].first =
                    static_cast<uint32_t>(it->second->line.item.data_index);
            });
        return index;
    }

    bool decode_plain(const Token& t, std::string& out) { return kv::decode_plain(ctx_, t, out); }

    // Accepts a number, an integer, exact bits, or inf and nan with an optional minus. `v` must
    // not be empty, since the error branch reads its first token; alloc_value takes care of that.
    bool parse_real(const Tokens& v, double& d) {
        if (v.size() == 1 && v[0].kind == TokenKind::kBits) {
            const uint64_t bits = static_cast<uint64_t>(v[0].value);
            // Copies the bits unchanged, so values that have no exact decimal form, and particular
            // nan patterns, come through as written.
            std::memcpy(&d, &bits, sizeof d);
            return true;
        }
        if (v.size() == 1 && v[0].kind == TokenKind::kNumber) {
            d = number_value(v[0].text);
            return true;
        }
        if (v.size() == 1 && v[0].kind == TokenKind::kInteger) {
            // The value is taken as unsigned: an integer with its top bit set becomes a large
            // positive number and not a negative one.
            d = static_cast<double>(static_cast<uint64_t>(v[0].value));
            return true;
        }
        // "-inf" arrives as two tokens, the operator and the word, so the word stands at index 1
        // in that case and at 0 otherwise.
        const bool minus = v.size() == 2 && v[0].kind == TokenKind::kOperator && v[0].text == "-";
        const Token& w = v[minus ? 1 : 0];
        if ((v.size() == 1 || minus) && w.kind == TokenKind::kIdent &&
            (w.text == "inf" || w.text == "nan")) {
            d = w.text == "inf" ? HUGE_VAL : std::nan("");
            if (minus) d = -d;
            return true;
        }
        // Chooses the token to blame: in "12 x" the number is fine and the x is reported,
        // otherwise the first token is.
        if (v.size() > 1 && (v[0].kind == TokenKind::kNumber || v[0].kind == TokenKind::kInteger))
            error(v[1].pos, describe(v[1]) + " after the number, expected one number");
        else
            error(v[0].pos,
                  describe(v[0]) +
                      " for a number, expected a number such as 12.5, inf, nan or @0x... bits");
        return false;
    }

    // ---- tree items ----------------------------------------------------

    std::unique_ptr<Node> element_node(const std::string& name, int32_t id, SourcePos pos) {
        // An element is an item of the import table that carries its name, with index 0 and the
        // number fields without a value at -1. The function ID is what the later checks go by.
        auto node = std::make_unique<Node>();
        node->pos = pos;
        node->line.item = {0, kTableImport, 0, -1, -1, -1, -1, id};
        node->line.import_name = name;
        return node;
    }

    // Copies the target's index and function ID as they are now, so the target must have been laid
    // out by flatten. Bodies are built after that point, and only they make such references.
    std::unique_ptr<Node> ref_node(const Node& target, int32_t table, SourcePos pos) {
        auto node = std::make_unique<Node>();
        node->pos = pos;
        node->line.item = {0, table, target.index, -1, -1, -1, -1, target.line.item.function_id};
        return node;
    }

    // An element head: a name of the catalogue, `name`, %id or an operator.
    std::unique_ptr<Node> element_head(const Token& t) {
        if (t.kind == TokenKind::kRawId) {
            auto node = element_node("", static_cast<int32_t>(t.value), t.pos);
            // A raw ID that the catalogue knows gets that element's name. An unknown one keeps its
            // ID but has no name to import by.
            const ElementRow* row = find_element(static_cast<int32_t>(t.value));
            if (row)
                node->line.import_name = std::string(row->name);
            else
                node->line.import_name.reset();  // needs {index=...}
            return node;
        }
        if (t.kind == TokenKind::kIdent || t.kind == TokenKind::kElement ||
            t.kind == TokenKind::kOperator) {
            const ElementRow* row = find_element(t.text);
            // Uses the catalogue's own name from the row rather than the text of the token.
            if (row) return element_node(std::string(row->name), row->id, t.pos);
            error(t.pos,
                  "an unknown element '" + t.text + "', expected an element of the language");
            return nullptr;
        }
        // Other kinds of token give null without a message, so a caller that lets them through has
        // to report them itself, as declaration does.
        return nullptr;
    }

    // A call of a global function: its arguments name the callee's declarations.
    const Scope* callee_for(const Node& target) const {
        // A global function item and its define are linked by number: the item's data index is the
        // define's index in the local table. The search therefore works once the fixes after pass
        // 1 have run; it gives null for items that are not functions or match no define.
        if (target.line.item.function_id != element::kFunction ||
            target.line.item.table != kTableImport)
            return nullptr;
        for (auto& d : defines_)
            if (d->node && d->node->index == target.line.item.data_index) return &d->scope;
        return nullptr;
    }

    // A reference written @g12 or @l3: filled in once the tables are laid out.
    std::unique_ptr<Node> raw_ref(const Token& t) {
        auto node = std::make_unique<Node>();
        node->pos = t.pos;
        const int32_t table = t.table == 'g' ? kTableGlobal : kTableLocal;
        node->line.item = {0, table, static_cast<int32_t>(t.value), -1, -1, -1, -1, 0};
        // In a body the declarations are laid out already.
        if (table == kTableGlobal && t.value >= 0 &&
            static_cast<size_t>(t.value) < global_lines_.size())
            node->callee = callee_for(*global_lines_[static_cast<size_t>(t.value)]);
        Node* raw = node.get();
        auto fill = [this, raw, table]() {
            // An {id=...} on the reference has already given the function ID, so no lookup is made
            // and the index may even lie outside the table.
            if (raw_id_given_.count(raw)) return;
            const auto& lines = table == kTableGlobal ? global_lines_ : local_lines_;
            if (raw->line.item.index >= 0 &&
                static_cast<size_t>(raw->line.item.index) < lines.size())
                raw->line.item.function_id =
                    lines[static_cast<size_t>(raw->line.item.index)]->line.item.function_id;
            else
                error(raw->pos,
                      "the reference @" + std::string(1, table == kTableGlobal ? 'g' : 'l') +
                          std::to_string(raw->line.item.index) +
                          " lies outside its table, expected {id=...} to give its function ID");
        };
        pending_raw_refs_.push_back(fill);
        return node;
    }

    void flatten(std::vector<std::unique_ptr<Node>>& roots, std::vector<TreeLine>& out) {
        // Lays a tree out in depth-first order, parent before children, and writes the position
        // back into each node. A root with two children, the first of which has a child of its
        // own, gets the indexes 0, 1, 2, 3 at the depths 0, 1, 2, 1.
        out.clear();
        // Tells the trees apart by address. Global and local nodes are also listed by index for
        // looking up references; the program tree needs no such list.
        std::vector<Node*>* index = &roots == &global_  ? &global_lines_
                                    : &roots == &local_ ? &local_lines_
                                                        : nullptr;
        if (index) index->clear();
        std::function<void(Node&, int)> walk = [&](Node& n, int depth) {
            n.index = static_cast<int>(out.size());
            n.line.depth = depth;
            // This is a copy of the line, so a later change to the node reaches the model only
            // through another flatten.
            out.push_back(n.line);
            if (index) index->push_back(&n);
            for (auto& c : n.children)
                walk(*c, depth + 1);
        };
        for (auto& r : roots)
            walk(*r, 0);
    }

    // ---- declarations (GLOBAL and LOCAL) --------------------------------

    static constexpr int kMaxDepthDecl = kMaxSourceDepth;
    // Reads a line of the form: optional '!', element or reference, optional name, optional texts,
    // optional "= value". Null means that an error was found and the line is dropped together with
    // those below it. The lines below become children and put their names in the same scope.
    std::unique_ptr<Node> declaration(const SourceLine& line, TreeKind tree, Scope& scope,
                                      int depth) {
        if (depth > kMaxDepthDecl) {
            error(line.pos, "lines nested too deeply, expected at most " +
                                std::to_string(kMaxDepthDecl) + " levels");
            return nullptr;
        }
        Tokens t = line.tokens;
        Attrs attrs;
        // Attributes are taken out first, so they may stand anywhere outside parentheses and do
        // not disturb the reading of the rest.
        if (!take_attrs(t, attrs)) return nullptr;
        bool excluded = false;
        size_t i = 0;
        if (i < t.size() && t[i].kind == TokenKind::kBang) excluded = true, ++i;
        if (i >= t.size()) {
            error(line.pos, "a line with only attributes, expected an element");
            return nullptr;
        }
        std::unique_ptr<Node> node;
        if (t[i].kind == TokenKind::kRef) {
            node = raw_ref(t[i]);
        } else if (t[i].kind == TokenKind::kIdent && t[i].text == "body" && tree == kTreeLocal) {
            error(t[i].pos, "a body inside a declaration, expected it directly below its define");
            return nullptr;
        } else if (t[i].kind == TokenKind::kIdent && is_top_keyword(t[i].text) && depth > 0) {
            error(t[i].pos,
                  "'" + t[i].text + "' inside another line, expected it at the top level");
            return nullptr;
        } else {
            node = element_head(t[i]);
            // element_head has reported unknown names itself; only the kinds of token that it
            // passes over in silence need a message here.
            if (!node) {
                if (t[i].kind != TokenKind::kIdent && t[i].kind != TokenKind::kElement &&
                    t[i].kind != TokenKind::kRawId && t[i].kind != TokenKind::kOperator)
                    error(t[i].pos, describe(t[i]) +
                                        " at the start of a declaration, expected an element such "
                                        "as real or group");
                return nullptr;
            }
        }
        // Marks the node so that the fix of a raw reference leaves the given ID alone.
        if (attrs.id) raw_id_given_.insert(node.get());
        ++i;
        std::string label;
        Tokens name_text, value;
        SourcePos label_pos;
        if (i < t.size() && t[i].kind == TokenKind::kIdent)
            label = t[i].text, label_pos = t[i].pos, ++i;
        while (i < t.size() && t[i].kind == TokenKind::kText)
            name_text.push_back(t[i++]);
        bool has_value = false;
        if (i < t.size() && t[i].kind == TokenKind::kOperator && t[i].text == "=") {
            has_value = true;
            // Everything after the '=' belongs to the value, whatever its form; alloc_value judges
            // it by the type of the declaration.
            value.assign(t.begin() + static_cast<long>(i) + 1, t.end());
            i = t.size();
            if (value.empty()) {
                error(t.back().pos, "nothing after '=', expected a value");
                return nullptr;
            }
        }
        if (i < t.size()) {
            error(t[i].pos, describe(t[i]) + " here, expected a name, a \"name text\" or = value");
            return nullptr;
        }
        Node& n = *node;
        // Set before apply, so an explicit flags attribute on the same line replaces this mark.
        if (excluded) n.line.item.flags |= kExcludedA;
        // The name text.
        if (!label.empty()) {
            // The first declaration keeps the name; a repeated one is still built, so its own
            // errors show up too.
            if (scope.labels.count(label))
                error(label_pos,
                      "the name '" + label + "' declared twice, expected one declaration per name");
            else
                scope.labels[label] = node.get();
            node->label = label;
        }
        const int32_t id = n.line.item.function_id;
        const bool is_ref = n.line.item.table != kTableImport;
        // The item's name comes from name="..." in the attributes, else from the quoted texts,
        // else from the declared name itself. With {name=N} no text is allocated, and apply writes
        // the number.
        if (!attrs.name_index) {
            if (!attrs.name_text.empty())
                n.line.item.name = alloc_text(attrs.name_text);
            else if (!name_text.empty())
                n.line.item.name = alloc_text(name_text);
            else if (!label.empty())
                n.line.item.name = alloc_label_text(label, label_pos);
        } else if (!name_text.empty() || !attrs.name_text.empty()) {
            error(line.pos, "a name text and {name=N} together, expected one of them");
        }
        // The data.
        const int chunk = is_ref ? -1 : declared_data_chunk(id, tree);
        // The chunk is set even when {data=N} gives the index, because the index alone does not
        // say which pool it counts in. An explicit chunk attribute still replaces it in apply.
        if (chunk >= 0) n.line.item.data_chunk = chunk;
        // With {data=N} no constant is made: the item points at a value that exists in the pool,
        // for instance one from a pool line.
        if (attrs.data) {
            if (has_value)
                error(value[0].pos, "a value and {data=N} together, expected one of them");
        } else if (id == element::kFunction && tree == kTreeGlobal && !is_ref) {
            if (has_value)
                error(
                    value[0].pos,
                    "a value for a function, expected the function's define to have the same name");
            if (label.empty()) {
                error(line.pos,
                      "a function without a name, expected function NAME (the name of its define)");
            } else {
                // The define's index is known only after the local tree has been laid out, so the
                // link is queued. The name and its position are captured by value, since the
                // locals are gone when the function runs.
                Node* raw = node.get();
                SourcePos at = label_pos;
                after_declarations_.push_back([this, raw, label, at]() {
                    auto it = define_by_label_.find(label);
                    if (it == define_by_label_.end() || !it->second->node) {
                        error(at, "no define '" + label + "', expected a define of that name");
                        return;
                    }
                    raw->line.item.data_index = it->second->node->index;
                });
            }
        } else if (chunk >= 0) {
            // A list size holds its number twice: once as digit elements below the item and once
            // as the constant stored further down. For 10 the children are the elements of '1' and
            // '0', in that order.
            if (id == element::kListSize && has_value) {
                if (value.size() != 1 || value[0].kind != TokenKind::kNumber) {
                    error(value[0].pos,
                          describe(value[0]) + " for a list size, expected a number such as 10");
                    return nullptr;
                }
                for (char c : value[0].text) {
                    const int32_t digit_id = digit_element(c);
                    n.children.push_back(
                        element_node(std::string(element_name(digit_id)), digit_id, value[0].pos));
                }
            }
            // A declaration without a value still gets a constant of its own, the default of its
            // type, so no two declarations share one by accident.
            n.line.item.data_index = alloc_value(chunk, has_value ? value : Tokens{}, line.pos, id);
            // A sprite whose value contains no file name is noted for a later warning. The null
            // stands for "not used so far" and is replaced by the first use found in a body.
            if (id == element::kSprite && n.line.item.data_index >= 0 && !n.label.empty() &&
                std::none_of(value.begin(), value.end(),
                             [](const Token& v) { return v.kind == TokenKind::kText; }))
                pictureless_sprite_uses_[node.get()] = nullptr;
        } else if (has_value) {
            error(value[0].pos, "a value for " +
                                    std::string(is_ref ? "a reference" : element_name(id)) +
                                    ", expected values only for declarations of a value type");
        }
        // The name was settled above, hence name_done. The attributes come after the worked-out
        // data, so that numbers written in the source have the last word.
        apply(n, attrs, true);
        // A child with an error is left out and its siblings are still read, so one run can report
        // several mistakes.
        for (const auto& c : line.children)
            if (auto child = declaration(*c, tree, scope, depth + 1))
                n.children.push_back(std::move(child));
        return node;
    }

    // Builds the local item of a define and the declarations below it; its body is only queued. An
    // early return leaves d.node null, and a global function of that name then reports that the
    // define is missing.
    void define(const SourceLine& line, Define& d) {
        Tokens t = line.tokens;
        Attrs attrs;
        if (!take_attrs(t, attrs)) return;
        // Token 0 is the word define. The name at 1 was stored when the defines were registered,
        // so it is just stepped over here.
        size_t i = 1;
        if (i < t.size() && t[i].kind == TokenKind::kIdent) ++i;
        Tokens name_text;
        while (i < t.size() && t[i].kind == TokenKind::kText)
            name_text.push_back(t[i++]);
        if (i < t.size()) {
            error(t[i].pos, describe(t[i]) + " after define, expected define NAME [\"name text\"]");
            return;
        }
        auto node = element_node("function", element::kFunction, line.pos);
        node->line.item.data_chunk = kChunkProgram;
        if (!attrs.name_index) {
            if (!attrs.name_text.empty())
                node->line.item.name = alloc_text(attrs.name_text);
            else if (!name_text.empty())
                node->line.item.name = alloc_text(name_text);
        }
        const Attrs define_attrs = attrs;
        d.node = node.get();
        for (const auto& c : line.children) {
            if (first_ident(*c) == "body") {
                if (d.body) {
                    error(c->pos, "a second body in one define, expected one body per define");
                    continue;
                }
                d.body = c.get();
                // The commands may name declarations that come after them, and references need
                // final indexes, so the body waits for pass 2.
                bodies_.push_back({c.get(), &d});
                continue;
            }
            // Depth 1, since the define itself takes level 0 of the local tree.
            if (auto child = declaration(*c, kTreeLocal, d.scope, 1))
                node->children.push_back(std::move(child));
        }
        Define* dp = &d;
        const bool data_given = attrs.data.has_value();
        // Points the define at its body once the program tree has numbers. Without a body both the
        // index and the chunk become -1, which removes the chunk set above. A given {data=N} is
        // left untouched.
        after_bodies_.push_back([dp, data_given]() {
            if (data_given) return;
            dp->node->line.item.data_index = dp->body_node ? dp->body_node->index : -1;
            if (!dp->body_node) dp->node->line.item.data_chunk = -1;
        });
        apply(*node, define_attrs, true);
        local_.push_back(std::move(node));
    }

    // ---- bodies (PROGRAM) ------------------------------------------------

    struct Context {
        // A new Context is made for each item that takes operands or lines below it, because both
        // the callee and the parent change there while the locals stay the same through a whole
        // body.
        const Scope* locals;  // the function's declarations, or null
        const Scope* callee;  // the callee's, for the arguments of a call
        const Node* parent;   // the item the line belongs to
    };

    // The root of a body is an item of the element "function" in the program tree, and the lines
    // below it become its children. `locals` is null for a body outside a define, where only
    // global names and elements can be found.
    std::unique_ptr<Node> body(const SourceLine& line, const Scope* locals) {
        Tokens t = line.tokens;
        Attrs attrs;
        if (!take_attrs(t, attrs)) return nullptr;
        if (t.size() > 1)
            error(t[1].pos,
                  describe(t[1]) + " after body, expected the commands on the lines below");
        auto node = element_node("function", element::kFunction, line.pos);
        apply(*node, attrs);
        Context ctx{locals, nullptr, node.get()};
        for (const auto& c : line.children)
            if (auto child = command_line(*c, ctx, 1)) node->children.push_back(std::move(child));
        return node;
    }

    static constexpr int kMaxDepth = kMaxSourceDepth;

    // Handles a line in one of three ways: group or comment with its text, an assignment, or a
    // plain expression. The lines indented below then become further children of the resulting
    // item, after the operands from the line itself.
    std::unique_ptr<Node> command_line(const SourceLine& line, const Context& ctx, int depth) {
        if (depth > kMaxDepth) {
            error(line.pos, "lines nested too deeply, expected at most " +
                                std::to_string(kMaxDepth) + " levels");
            return nullptr;
        }
        Tokens t = line.tokens;
        std::unique_ptr<Node> node;
        // group "name" and comment "text" keep their text as the item's name.
        if (!t.empty() && t[0].kind == TokenKind::kIdent &&
            (t[0].text == "group" || t[0].text == "comment") &&
            !(ctx.locals && ctx.locals->labels.count(t[0].text))) {
            // A local declaration called group or comment takes precedence, and the line is then
            // read like any other.
            node = named_element(t);
        } else {
            size_t eq = find_assignment(t);
            // The line is split at the '=': the left side must be a single name, and the right
            // side is a whole expression.
            if (eq != std::string::npos) {
                const TokenSpan all(t);
                const TokenSpan target = all.first(eq);
                const TokenSpan value = all.subspan(eq + 1);
                if (value.empty()) {
                    error(t[eq].pos, "nothing after '=', expected a value");
                    return nullptr;
                }
                size_t pos = 0;
                node = atom(target, pos, ctx, true);
                // The atom must use up the left side; in "a b = 1" the b is left over and
                // reported.
                if (node && pos != target.size()) {
                    error(target[pos].pos,
                          describe(target[pos]) + " before '=', expected one name on the left");
                    return nullptr;
                }
                if (!node) return nullptr;
                // The value is read with the target as its parent and the target's callee, the
                // same surroundings that the lines below the item get.
                Context inner{ctx.locals, node->callee, node.get()};
                auto v = expression(value, inner, value.front().pos);
                if (!v) return nullptr;
                // The value goes in front of other children, since fit_reference takes the first
                // child as the value assigned.
                node->children.insert(node->children.begin(), std::move(v));
            } else {
                node = expression(t, ctx, line.pos);
            }
        }
        if (!node) return nullptr;
        // `node` may stand for a call, and passing its callee lets lines of the form name = value
        // bind to the parameters of the function called.
        Context inner{ctx.locals, node->callee, node.get()};
        for (const auto& c : line.children)
            if (auto child = command_line(*c, inner, depth + 1))
                node->children.push_back(std::move(child));
        return node;
    }

    // Takes the tokens by value because the attributes are cut out of them. The first token must
    // be the element's name, which command_line has made sure of.
    std::unique_ptr<Node> named_element(Tokens t) {
        Attrs attrs;
        if (!take_attrs(t, attrs)) return nullptr;
        auto node = element_head(t[0]);
        Tokens text;
        size_t i = 1;
        while (i < t.size() && t[i].kind == TokenKind::kText)
            text.push_back(t[i++]);
        if (i < t.size()) {
            error(t[i].pos, describe(t[i]) + " after " + t[0].text +
                                ", expected a \"text\" or the end of the line");
            return nullptr;
        }
        // The text becomes the item's name unless the attributes name it; in that case apply sets
        // the name.
        if (!text.empty() && !attrs.name_index && attrs.name_text.empty())
            node->line.item.name = alloc_text(text);
        apply(*node, attrs);
        return node;
    }

    // The '=' of `target = value`: after one atom, outside parentheses.
    size_t find_assignment(const Tokens& t) {
        // The depth count leaves out '=' signs inside parentheses, so "f (a = b)" is not an
        // assignment to f. Gives npos when the line assigns nothing.
        int depth = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind == TokenKind::kOpenParen) ++depth;
            if (t[i].kind == TokenKind::kCloseParen) --depth;
            if (t[i].kind == TokenKind::kOpenBrace) {
                // Attribute groups hold '=' signs of their own and are skipped whole. The loop
                // ends on the closing brace, and the outer step moves past it.
                while (i < t.size() && t[i].kind != TokenKind::kCloseBrace)
                    ++i;
                continue;
            }
            // name=value (no space before '=') binds; name = value assigns.
            if (depth == 0 && t[i].kind == TokenKind::kOperator && t[i].text == "=" &&
                t[i].space_before)
                return i;
        }
        return std::string::npos;
    }

    static bool is_infix(const Token& t) {
        // Operators may also be words of the language, so an identifier can end an operand just as
        // a symbol does.
        return t.kind == TokenKind::kOperator ||
               (t.kind == TokenKind::kIdent && is_infix_word(t.text));
    }

    // A sequence of atoms: `head arg arg ...` or `a op b op c`.
    std::unique_ptr<Node> expression(TokenSpan t, const Context& ctx, SourcePos where) {
        // Tries three shapes in turn: an operator in front with its operands, an infix chain, and
        // a head followed by its arguments. There is no precedence; operators are mixed with the
        // help of parentheses. `where` places the error for an empty span, which has no token to
        // point at.
        if (t.empty()) {
            error(where, "an empty expression, expected a value");
            return nullptr;
        }
        size_t pos = 0;
        // A head operator: `- x`, `+ a b`, `!+ a b`.
        const bool bang =
            t.size() > 1 && t[0].kind == TokenKind::kBang && t[1].kind == TokenKind::kOperator;
        // An operator in first place works like an element name: "+ a b" is the element + with two
        // children, and "- x" has one. A '!' in front of it excludes the whole item.
        if (t[bang ? 1 : 0].kind == TokenKind::kOperator) {
            auto head = element_head(t[bang ? 1 : 0]);
            if (!head) return nullptr;
            if (bang) head->line.item.flags |= kExcludedA;
            pos = bang ? 2 : 1;
            take_item_attrs(t, pos, *head);
            return arguments(std::move(head), t, pos, ctx);
        }
        // Noted before atom moves `pos`. A number or text takes no arguments, so "5 x" is refused
        // instead of putting x below the number.
        const bool literal = t[0].kind == TokenKind::kNumber || t[0].kind == TokenKind::kText;
        auto first = atom(t, pos, ctx, false);
        if (!first) return nullptr;
        if (literal && pos < t.size() && !is_infix(t[pos])) {
            error(t[pos].pos,
                  describe(t[pos]) + " after a literal, expected an operator or the end");
            return nullptr;
        }
        if (pos < t.size() && is_infix(t[pos])) {
            // The chain becomes a single item with all operands side by side: "a + b + c" gives
            // one + with three children and not a nested pair.
            const Token op = t[pos];
            auto node = element_head(op);
            if (!node) return nullptr;
            size_t p = pos + 1;
            // Attributes for the operator item stand right behind its first sign, before the
            // second operand.
            take_item_attrs(t, p, *node);
            node->children.push_back(std::move(first));
            Context inner{ctx.locals, nullptr, node.get()};
            while (true) {
                if (p >= t.size()) {
                    error(t.back().pos, "nothing after '" + op.text + "', expected an operand");
                    return nullptr;
                }
                auto operand = atom(t, p, inner, false);
                if (!operand) return nullptr;
                node->children.push_back(std::move(operand));
                if (p >= t.size()) break;
                // Another operator ends the chain with an error: in "a + b * c" the * is reported,
                // since no rule says which of the two binds tighter.
                if (!is_infix(t[p]) || t[p].text != op.text) {
                    error(t[p].pos, describe(t[p]) + " after an operand of '" + op.text +
                                        "', expected '" + op.text +
                                        "' again or parentheses around mixed operators");
                    return nullptr;
                }
                ++p;
            }
            return node;
        }
        return arguments(std::move(first), t, pos, ctx);
    }

    void take_item_attrs(TokenSpan t, size_t& pos, Node& node) {
        // Reads one group if it stands at `pos` and moves `pos` behind its closing brace; without
        // a group nothing changes. An unclosed group moves `pos` to the end, so the caller does
        // not stumble over the same tokens again.
        if (pos < t.size() && t[pos].kind == TokenKind::kOpenBrace) {
            size_t end = pos + 1;
            while (end < t.size() && t[end].kind != TokenKind::kCloseBrace)
                ++end;
            if (end == t.size()) {
                error(t[pos].pos, "an unclosed '{', expected '}' at the end of the attributes");
                pos = t.size();
                return;
            }
            Attrs attrs;
            if (parse_attrs(t, pos + 1, end, attrs)) {
                apply(node, attrs);
                // The fix of a raw reference must not replace an ID that the source gives.
                if (attrs.id) raw_id_given_.insert(&node);
            }
            pos = end + 1;
        }
    }

    std::unique_ptr<Node> arguments(std::unique_ptr<Node> head, TokenSpan t, size_t pos,
                                    const Context& ctx) {
        // Reads atoms until the tokens run out and puts them below the head. With the head as
        // parent and its callee at hand, name=value arguments find their parameter.
        Context inner{ctx.locals, head->callee, head.get()};
        while (pos < t.size()) {
            // An operator between arguments is refused: in "f a + b" it could belong to a or to
            // the whole call, so parentheses are needed, as in "f (a + b)".
            if (is_infix(t[pos])) {
                error(t[pos].pos, describe(t[pos]) + " here, expected an operand");
                return nullptr;
            }
            auto arg = atom(t, pos, inner, false);
            if (!arg) return nullptr;
            head->children.push_back(std::move(arg));
        }
        return head;
    }

    // One operand: literal, name, (expression), !atom, name=atom.
    std::unique_ptr<Node> atom(TokenSpan t, size_t& pos, const Context& ctx, bool target) {
        // Reads one operand from `pos` on and leaves `pos` behind it. `target` is true for the
        // left side of an assignment, where the name is looked up like a bound one but no
        // name=value pair is read.
        if (pos >= t.size()) {
            error(t.empty() ? SourcePos{} : t.back().pos,
                  "the end of the line, expected an operand");
            return nullptr;
        }
        const Token& tok = t[pos];
        if (tok.kind == TokenKind::kBang) {
            ++pos;
            auto node = atom(t, pos, ctx, target);
            // Set after the operand with its attributes has been read, so this mark is added to
            // flags that the attributes may have given.
            if (node) node->line.item.flags |= kExcludedA;
            return node;
        }
        std::unique_ptr<Node> node;
        if (tok.kind == TokenKind::kOpenParen) {
            // `match` is the distance to the closing parenthesis and not a position in the line,
            // so it stays right inside a part of the tokens. The test against the size keeps the
            // end within the part at hand.
            const size_t end = pos + static_cast<size_t>(tok.match);
            if (tok.match <= 0 || end >= t.size()) {
                error(tok.pos, "an unclosed '(', expected ')'");
                return nullptr;
            }
            // Counts nested parentheses through the recursion of expression and atom, which bounds
            // the depth of the stack. The count goes down again on both ways out.
            if (++paren_depth_ > kMaxDepth) {
                error(tok.pos, "parentheses nested too deeply, expected at most " +
                                   std::to_string(kMaxDepth));
                --paren_depth_;
                return nullptr;
            }
            // The parentheses leave no item of their own; the expression inside takes their place.
            // For "()" the position of the '(' is reported.
            node = expression(t.subspan(pos + 1, end - pos - 1), ctx, tok.pos);
            --paren_depth_;
            pos = end + 1;
            return node;
        }
        if (tok.kind == TokenKind::kNumber) {
            node = number_literal(tok);
            ++pos;
        } else if (tok.kind == TokenKind::kText) {
            // Texts of other languages (tag:"...") continue the constant; an
            // untagged text after it is the next operand.
            Tokens text{t[pos++]};
            while (pos < t.size() && t[pos].kind == TokenKind::kText && !t[pos].tag.empty())
                text.push_back(t[pos++]);
            node = element_node("text_const", element::kTextConst, tok.pos);
            // A text constant keeps the number of its text in the name field of the item.
            node->line.item.name = alloc_text(text);
        } else if (tok.kind == TokenKind::kRef) {
            node = raw_ref(tok);
            ++pos;
        } else if (tok.kind == TokenKind::kElement || tok.kind == TokenKind::kRawId) {
            node = element_head(tok);
            ++pos;
        } else if (tok.kind == TokenKind::kIdent) {
            // name=value binds an argument or a parameter element.
            const bool binding = !target && pos + 2 < t.size() + 1 && pos + 1 < t.size() &&
                                 t[pos + 1].kind == TokenKind::kOperator &&
                                 t[pos + 1].text == "=" && !t[pos + 1].space_before;
            // A name before '=' is looked up among parameters first, which is why a binding and an
            // assignment target share the flag.
            node = resolve(tok, ctx, binding || target);
            ++pos;
            if (node && binding) {
                // Steps over the '='. Attributes that follow it belong to the bound name, and the
                // value is the single atom after them; a longer value needs parentheses.
                ++pos;
                take_item_attrs(t, pos, *node);
                Context inner{ctx.locals, node->callee, node.get()};
                auto value = atom(t, pos, inner, false);
                if (!value) return nullptr;
                node->children.push_back(std::move(value));
                return node;
            }
        } else {
            error(tok.pos, describe(tok) + " here, expected an operand");
            return nullptr;
        }
        // Attributes directly behind an operand apply to that operand and not to the item that
        // holds it.
        if (node) take_item_attrs(t, pos, *node);
        return node;
    }

    // Spells the number out as elements: 12.5 becomes the item num with the four children '1',
    // '2', '.' and '5'. The text is taken over character by character, so no rounding happens.
    std::unique_ptr<Node> number_literal(const Token& tok) {
        auto node = element_node("num", element::kNum, tok.pos);
        for (char c : tok.text) {
            const int32_t id = digit_element(c);
            node->children.push_back(element_node(std::string(element_name(id)), id, tok.pos));
        }
        return node;
    }

    // A name: the callee's parameter (in a call), a parameter element of the
    // parent (for name=value), a local, a global, then an element.
    std::unique_ptr<Node> resolve(const Token& tok, const Context& ctx, bool bound) {
        const std::string& name = tok.text;
        // For a bound name the callee's declarations come before everything else, so a caller's
        // local of the same name does not get in the way. The reference is to the local table,
        // where parameters live.
        if (bound && ctx.callee) {
            auto it = ctx.callee->labels.find(name);
            if (it != ctx.callee->labels.end()) return ref_node(*it->second, kTableLocal, tok.pos);
            // name=value below a call that has no such parameter: the call
            // ignores it (when the name is found elsewhere; else it is an error).
            std::string of = "the function", params;
            for (const auto& d : defines_)
                if (&d->scope == ctx.callee && !d->label.empty()) of = "'" + d->label + "'";
            for (const auto& [label, node] : ctx.callee->labels)
                params += (params.empty() ? "" : ", ") + label;
            if (global_scope_.labels.count(name) ||
                (ctx.locals && ctx.locals->labels.count(name)) || find_element(name))
                warn(tok.pos, of + " has no parameter '" + name + "' (" + params +
                                  "), and the call ignores it");
        }
        // Parameter elements carry the name of their element in front: cond= below while looks for
        // while_cond. A name that has no such element goes on to the ordinary lookup.
        if (bound && ctx.parent && ctx.parent->line.item.table == kTableImport &&
            ctx.parent->line.import_name) {
            const std::string param = *ctx.parent->line.import_name + "_" + name;
            if (const ElementRow* row = find_element(param))
                return element_node(param, row->id, tok.pos);
        }
        // Locals are searched before globals, and globals before elements, so a nearer declaration
        // hides what lies further out.
        if (ctx.locals) {
            auto it = ctx.locals->labels.find(name);
            if (it != ctx.locals->labels.end()) return ref_node(*it->second, kTableLocal, tok.pos);
        }
        auto it = global_scope_.labels.find(name);
        if (it != global_scope_.labels.end()) {
            auto node = ref_node(*it->second, kTableGlobal, tok.pos);
            // A global function brings its define's declarations along, so that its arguments can
            // bind by name. For other globals this is null.
            node->callee = callee_for(*it->second);
            return node;
        }
        if (const ElementRow* row = find_element(name)) return element_node(name, row->id, tok.pos);
        error(tok.pos, unknown_name_message(name, ctx, bound));
        return nullptr;
    }

    // What an unknown name could have been: the parameters of the call or
    // element it binds to, and the closest name in sight.
    std::string unknown_name_message(const std::string& name, const Context& ctx, bool bound) {
        std::string message = "the unknown name '" + name + "'";
        std::vector<std::string> params;
        std::string of;
        // Collects the names that would have been accepted: the labels declared in the callee, or
        // the parameter and branch elements of the parent with its prefix cut off. Both lists stay
        // empty for a name that is not bound.
        if (bound && ctx.callee) {
            for (const auto& [label, node] : ctx.callee->labels)
                params.push_back(label);
            of = "the function";
            for (const auto& d : defines_)
                if (&d->scope == ctx.callee && !d->label.empty()) of = "'" + d->label + "'";
        } else if (bound && ctx.parent && ctx.parent->line.item.table == kTableImport &&
                   ctx.parent->line.import_name) {
            const std::string prefix = *ctx.parent->line.import_name + "_";
            for (const ElementRow& row : all_elements())
                if ((row.role == ElementRole::kParameter || row.role == ElementRole::kBranch) &&
                    row.name.substr(0, prefix.size()) == prefix)
                    params.push_back(std::string(row.name.substr(prefix.size())));
            of = "'" + *ctx.parent->line.import_name + "'";
        }
        if (!params.empty()) {
            message += ", expected a parameter of " + of + " (";
            for (size_t i = 0; i < params.size(); ++i)
                message += (i ? ", " : "") + params[i];
            message += "), a declared name or an element of the language";
        } else {
            message += ", expected a declared name or an element of the language";
        }
        // Suggestions cost a look at every name: only for the errors that are shown.
        if (++unknown_names_ > kMaxReportedErrors) return message;
        // The views point into `params`, the scopes and the element table, so none of these may
        // change until the suggestion has been chosen.
        std::vector<std::string_view> names(params.begin(), params.end());
        if (ctx.locals)
            for (const auto& [label, node] : ctx.locals->labels)
                names.push_back(label);
        for (const auto& [label, node] : global_scope_.labels)
            names.push_back(label);
        for (const ElementRow& row : all_elements())
            if (row.role != ElementRole::kDigit && is_identifier(std::string(row.name)))
                names.push_back(row.name);
        std::optional<std::string> closest;
        // A parameter that begins with what was typed is the best guess: "con" suggests cond
        // before the general search for a similar name is tried.
        for (const std::string& param : params)
            if (!closest && param.compare(0, name.size(), name) == 0) closest = param;
        if (!closest) closest = closest_name(name, names);
        if (closest) message += "; did you mean " + *closest + "?";
        return message;
    }

    // ---- warnings: what the runtime's compiler would leave out or ignore ------

    void warn(SourcePos pos, const std::string& message) { warnings_.push_back({pos, message}); }

    static std::string type_name(ResultType t) { return std::string(type_phrase(t)); }

    // The two low flag bits are the links and do not matter here; a flag above them takes the item
    // out of the program.
    static bool excluded(const Node& n) { return (n.line.item.flags & ~3) != 0; }

    const Node* declaration_of(const Node& n) const {
        // Expects a reference to the global or local table and gives null when its index lies
        // outside that table, as a raw reference with {id=...} may do.
        const auto& lines = n.line.item.table == kTableGlobal ? global_lines_ : local_lines_;
        const int32_t i = n.line.item.index;
        return i >= 0 && static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)]
                                                               : nullptr;
    }

    // How the source names an operand in a warning.
    std::string shown(const Node& n) const {
        const TreeItem& it = n.line.item;
        if (it.table == kTableGlobal || it.table == kTableLocal) {
            const Node* d = declaration_of(n);
            return d && !d->label.empty() ? "'" + d->label + "'" : "the reference";
        }
        if (it.function_id == element::kNum) {
            // The number is put together again from its digit elements; children that stand for no
            // digit are skipped.
            std::string digits;
            for (const auto& c : n.children)
                if (const char ch = digit_of(c->line.item.function_id)) digits += ch;
            return "the number " + digits;
        }
        if (it.function_id == element::kTextConst) return "a text";
        return "'" + std::string(element_name(it.function_id)) + "'";
    }

    // The value type of what a declaration holds (a variable's type, a list
    // part's number), or kCommand.
    static ResultType value_of(const Node& decl) {
        // Goes by the declaration's element alone, so property items below a variable have types
        // of their own.
        return declared_type(decl.line.item.function_id);
    }

    // The type that a call of the function `callee` gives: its output parameter's.
    std::optional<ResultType> call_type(const Scope* callee) const {
        // Takes the first declaration below the first output part that has one. Without an output
        // there is no type, and the call can stand only as a command.
        auto d = define_of_scope_.find(callee);
        if (d == define_of_scope_.end() || !d->second->node) return std::nullopt;
        for (const auto& part : d->second->node->children)
            if (part->line.item.function_id == element::kOparam && !part->children.empty())
                return value_of(*part->children[0]);
        return std::nullopt;
    }

    // The children of `n` with the groups walked in their place.
    static void operands(const Node& n, std::vector<const Node*>& out) {
        // Walks with its own stack of nodes and next positions instead of recursion. The items
        // come out in source order, as if the lines of a group stood directly in the list.
        std::vector<std::pair<const Node*, size_t>> walk{{&n, 0}};
        while (!walk.empty()) {
            auto& [node, next] = walk.back();
            if (next == node->children.size()) {
                walk.pop_back();
                continue;
            }
            // Advances `next` before the stack may grow, since push_back can move the entries and
            // leave both references invalid.
            const Node* c = node->children[next++].get();
            if (c->line.item.table == kTableImport && c->line.item.function_id == element::kGroup &&
                !c->children.empty())
                walk.push_back({c, 0});
            else
                out.push_back(c);
        }
    }

    // Looks for parts that build without an error but would be left out or do nothing at run time.
    // It changes no tree, so the result differs only in the warnings.
    void check_program() {
        register_elements();
        // Calls know their function by its scope. This table leads from there to the define, and
        // call_type and parameter_names need it during the walk.
        for (const auto& d : defines_)
            define_of_scope_[&d->scope] = d.get();
        for (const auto& body : program_) {
            // A top-level body is fine when a function item points at it by number or when it
            // holds no commands.
            if (outside_defines_.count(body.get()) && !is_called_body(*body) &&
                !body->children.empty())
                warn(body->pos,
                     "commands outside any define: no function runs this body, expected it "
                     "indented below a define");
            check_commands(*body, 0);
        }
        for (const auto& d : defines_)
            if (d->node && !d->body && !d->label.empty())
                warn(d->node->pos, "define '" + d->label +
                                       "' has no body, expected a body line with its commands "
                                       "(a call of it does nothing)");
        // These two judge the program as a whole and read the lists that fit fills, so the bodies
        // have to be walked first.
        check_console_uses();
        check_sprites_used();
    }

    // A body that a function item names by its data (written {data=N}).
    bool is_called_body(const Node& body) const {
        // Compares the program chunk and the index of function items in both declaration tables
        // with the body's own index, so it needs the final layout.
        for (const auto* lines : {&global_lines_, &local_lines_})
            for (const Node* d : *lines)
                if (d && d->line.item.function_id == element::kFunction &&
                    d->line.item.table == kTableImport &&
                    d->line.item.data_chunk == kChunkProgram &&
                    d->line.item.data_index == body.index)
                    return true;
        return false;
    }

    void check_commands(const Node& list, int depth) {
        std::vector<const Node*> items;
        operands(list, items);
        warn_second_console_on(items);
        // `dropped` means that the item does not fit and that nobody has said so yet; `told` means
        // that a warning was already given further down. Only the former is reported here, and
        // items that the source excludes itself are left alone.
        for (const Node* c : items)
            if (!excluded(*c) && fit(*c, ResultType::kCommand, depth + 1) == Fit::dropped)
                warn(c->pos, shown(*c) +
                                 " cannot stand as a command there, and the compiler "
                                 "leaves it out");
    }

    // ---- console mode: console_on switches it on and off in turn -----------

    static bool is_element(const Node& n, int32_t element_id) {
        return n.line.item.table == kTableImport && n.line.item.function_id == element_id;
    }

    // In one list of commands, which run one after the other, a second
    // console_on undoes the first.
    void warn_second_console_on(const std::vector<const Node*>& items) {
        bool on = false;
        for (const Node* c : items) {
            // Excluded items do not run, so they do not count as a switch.
            if (excluded(*c) || !is_element(*c, id("console_on"))) continue;
            if (on)
                warn(c->pos,
                     "a second 'console_on' switches the console off again (each console_on "
                     "switches console mode on or off in turn), expected one console_on");
            // Follows the real state: with three of them in a row the second is reported, and the
            // third switches the console on again without a warning.
            on = !on;
        }
    }

    // Console output and input that never reach the console: the program
    // has no console_on command at all.
    void check_console_uses() {
        // One console_on anywhere in the program is enough to keep this quiet, for the order at
        // run time is not worked out here.
        if (!console_switches_.empty() || console_uses_.empty()) return;
        const Node* first = console_uses_.front();
        // The uses are listed in the order of the walk, which need not be that of the source, so
        // the earliest position is searched for. One warning stands for them all.
        for (const Node* u : console_uses_)
            if (std::pair(u->pos.line, u->pos.column) <
                std::pair(first->pos.line, first->pos.column))
                first = u;
        const std::string name(element_name(first->line.item.function_id));
        warn(first->pos, "'" + name + "' " + (name == "console_in" ? "reads" : "writes") +
                             " nothing: the program never switches the console on, expected "
                             "console_on before it");
    }

    // ---- sprites without pictures ------------------------------------------

    // A sprite declared without a picture file and used in a body, but never
    // given another sprite value there, shows nothing wherever it goes.
    void check_sprites_used() {
        // A null use means that no body refers to the sprite, and an unused declaration needs no
        // warning.
        for (const auto& [sprite, use] : pictureless_sprite_uses_)
            if (use && !sprites_assigned_.count(sprite))
                warn(use->pos, "'" + sprite->label +
                                   "' is a sprite without pictures, so it shows nothing, "
                                   "expected a picture file in its declaration: sprite " +
                                   sprite->label + " = \"file.png\"");
    }

    // The pictureless sprite that reference `n` stands for (the sprite itself,
    // or a property item declared under it); null for any other.
    const Node* pictureless_sprite_of(const Node& n) const {
        const Node* d = declaration_of(n);
        if (!d) return nullptr;
        for (const auto& [sprite, use] : pictureless_sprite_uses_) {
            if (sprite == d) return sprite;
            // Property items declared directly below the sprite count as the sprite itself.
            for (const auto& c : sprite->children)
                if (c.get() == d) return sprite;
        }
        return nullptr;
    }

    void note_sprite_reference(const Node& n, ResultType type) {
        // Most references have nothing to do with this check, and without such sprites the search
        // is skipped.
        if (pictureless_sprite_uses_.empty()) return;
        const Node* sprite = pictureless_sprite_of(n);
        if (!sprite) return;
        // An assignment to the sprite variable itself gives it pictures.
        if (type == ResultType::kCommand && declaration_of(n) == sprite && !n.children.empty())
            sprites_assigned_.insert(sprite);
        // Refers to the map's own entry, so assigning to it stores the use. The earliest position
        // in the source wins, whatever the order of the walk.
        const Node*& first = pictureless_sprite_uses_[sprite];
        if (!first ||
            std::pair(n.pos.line, n.pos.column) < std::pair(first->pos.line, first->pos.column))
            first = &n;
    }

    // Whether `n` compiles as `type`, warning about what inside it is left out.
    Fit fit(const Node& n, ResultType type, int depth) {
        // What holds `n`, for the messages that say what happens at run time.
        const Holder holder = std::exchange(holder_, Holder{});
        if (depth > kMaxSourceDepth) return Fit::ok;  // the builder refused deeper sources
        const TreeItem& it = n.line.item;
        // An excluded item counts as dropped, and callers test for it before they warn, since the
        // source left it out on purpose.
        if (excluded(n)) return Fit::dropped;
        if (it.table == kTableGlobal || it.table == kTableLocal)
            return fit_reference(n, type, depth);
        // Nothing is known here about items of other tables, so they pass without a warning.
        if (it.table != kTableImport) return Fit::ok;
        const ElementRow* row = find_element(it.function_id);
        if (!row) return Fit::dropped;
        // Gathered on the way for check_console_uses, which runs after the last body.
        if (row->id == id("console_on") && type == ResultType::kCommand)
            console_switches_.push_back(&n);
        if (row->id == id("console_out") || row->id == id("console_err") ||
            row->id == id("console_in"))
            console_uses_.push_back(&n);
        // An element of a subsystem that this runtime does not run yet is no
        // slip of the program's: nothing to tell.
        bool runs = false;
        for (int t = 0; t < kResultTypeCount; ++t)
            runs |= row->form(static_cast<ResultType>(t)) != nullptr;
        if (!runs) return Fit::ok;
        // An element has one form per result type that it can give. Without a form for the wanted
        // type it cannot stand here, and the caller words the warning, for it knows the place.
        const ElementForm* form = row->form(type);
        if (!form) return Fit::dropped;
        // `=` and the other comparisons take numbers: texts compare with equ_text.
        if (type == ResultType::kLogic && is_operator_symbol(std::string(row->name)) &&
            has_text_operand(n)) {
            warn_text_comparison(n, *row, holder);
            return Fit::told;
        }
        // follow_form goes through the steps of the form and calls back into `check`, whose
        // methods return to fit for the operands one level deeper.
        FormCheck check{*this, *row, depth};
        return follow_form(*form, &n, check);
    }

    // The builder's side of the shape rules (core/form_rules.h): each step
    // checks what the compiler would do and warns about what it leaves out.
    struct FormCheck {
        // Back to the builder, for the recursion and the warnings; `row` is the element being
        // checked, and `depth` its level.
        Builder& b;
        const ElementRow& row;
        int depth;

        static constexpr const Node* none() { return nullptr; }
        const Node* first(const Node* n) const {
            return n->children.empty() ? nullptr : n->children[0].get();
        }
        // The check needs nothing from the element's head, but the shape rules call this step.
        void head(const ElementForm&) {}
        Fit operand(const Node* child, ResultType type) { return b.fit(*child, type, depth + 1); }
        std::string in_element() const { return " in '" + std::string(row.name) + "'"; }
        // Gives `told` after its warning, so the items around this one do not report the same loss
        // again.
        Fit required_failed(const ElementForm& form, const Node* child, Fit) {
            b.warn(child->pos, b.shown(*child) + " cannot stand as " + b.type_name(form.operand) +
                                   in_element() + ", and the compiler leaves '" +
                                   std::string(row.name) + "' out with it");
            return Fit::told;
        }
        void without_operand(const ElementForm& form, const Node* child, Fit f) {
            // Speaks up only for an operand that was dropped; for `told` the cause has been named
            // already.
            if (child && f == Fit::dropped)
                b.warn(child->pos, b.shown(*child) + " cannot stand as " +
                                       b.type_name(form.operand) + in_element() +
                                       " and is ignored");
        }
        OperandCount operand_list(const Node* n, const ElementForm& form) {
            // Counts the operands that compile and notes whether something was reported, so that
            // the shape rules can judge the list as a whole. Excluded operands neither count nor
            // cause a warning.
            std::vector<const Node*> items;
            operands(*n, items);
            OperandCount count;
            for (const Node* c : items) {
                const Fit f = b.fit(*c, form.operand, depth + 1);
                if (f == Fit::ok) {
                    ++count.compiled;
                } else if (f == Fit::told) {
                    count.told = true;
                } else if (!excluded(*c)) {
                    b.warn(c->pos, b.shown(*c) + " cannot stand as " + b.type_name(form.operand) +
                                       in_element() + ", and the compiler leaves it out");
                    count.told = true;
                }
            }
            return count;
        }
        void ignored(const Node* n, const ElementForm&) {
            for (const auto& c : n->children)
                if (!excluded(*c)) {
                    // One warning per element is enough, so the first operand that is not excluded
                    // ends the search.
                    b.warn(c->pos, b.shown(*c) + " is ignored: '" + std::string(row.name) +
                                       "' takes no operands");
                    return;
                }
        }
        void parameter(const Node* n, const ParamSpec& spec) {
            for (const auto& c : n->children) {
                // Looks at the children that carry this parameter's ID in the import table and
                // passes over the rest; end_parameters deals with strangers.
                if (excluded(*c) || c->line.item.table != kTableImport ||
                    c->line.item.function_id != spec.id)
                    continue;
                // A branch holds a list of commands rather than one value, so its lines are
                // checked like those of a body.
                if (spec.type == ResultType::kCommand) {
                    b.check_commands(*c, depth + 1);
                    continue;
                }
                if (c->children.empty()) continue;
                const Node& value = *c->children[0];
                // Must be set directly before the call of fit, which takes it over. It lets a text
                // comparison say which parameter falls back to its default.
                b.holder_ = {&row, &spec, nullptr};
                if (b.fit(value, spec.type, depth + 1) == Fit::dropped && !excluded(value))
                    b.warn(value.pos, b.shown(value) + " cannot stand as " +
                                          b.type_name(spec.type) + " for '" +
                                          std::string(element_name(spec.id)) +
                                          "', and the compiler takes its default instead");
            }
        }
        // The children that are no parameter of the element, and a missing branch.
        void end_parameters(const Node* n, const ElementForm& form) {
            auto is_parameter = [&](const Node& c) {
                for (const ParamSpec& p : form.params)
                    if (p.id == c.line.item.function_id && c.line.item.table == kTableImport)
                        return true;
                return false;
            };
            bool branch_given = false, has_branch = false;
            for (const auto& c : n->children) {
                if (excluded(*c)) continue;
                if (is_parameter(*c)) {
                    // Remembers whether a parameter that holds commands was written; the last
                    // check of this method depends on it.
                    for (const ParamSpec& p : form.params)
                        branch_given |=
                            p.type == ResultType::kCommand && p.id == c->line.item.function_id;
                    continue;
                }
                // As the source writes them: a value by its short name (cond=),
                // a branch by its element's full name (while_body), for
                // `body` alone is a define's body.
                std::string names;
                const std::string prefix = std::string(row.name) + "_";
                for (const ParamSpec& p : form.params) {
                    std::string pn(element_name(p.id));
                    if (p.type != ResultType::kCommand && pn.compare(0, prefix.size(), prefix) == 0)
                        pn = pn.substr(prefix.size());
                    names += (names.empty() ? "" : ", ") + pn;
                }
                b.warn(c->pos, b.shown(*c) + " is ignored: '" + std::string(row.name) +
                                   "' takes named parameters (" + names + "), expected name=value");
            }
            // An element that has branches but was given none does nothing. The message names then
            // or else for an if, and otherwise the last parameter in the form's list.
            for (const ParamSpec& p : form.params)
                has_branch |= p.type == ResultType::kCommand;
            if (has_branch && !branch_given)
                b.warn(n->pos, "'" + std::string(row.name) + "' without " +
                                   (row.id == element::kIf
                                        ? std::string("then or else")
                                        : std::string(element_name(form.params.back().id))) +
                                   " does nothing, expected its commands below");
        }
        Fit custom(const Node* n, const ElementForm& form) {
            // Structures with named parameters compile them as the params shape does.
            if (!form.params.empty()) {
                // The parameter shape is reused with this same object, so its warnings are worded
                // alike for both kinds of form.
                follow_parameters(form, n, *this);
                return Fit::ok;
            }
            // The bodies of a case hold commands like any branch.
            if (row.id == id("case"))
                for (const auto& c : n->children) {
                    // Only the parts of a case that hold commands are walked; other children are
                    // passed over here.
                    const int32_t part = c->line.item.function_id;
                    if (c->line.item.table == kTableImport &&
                        (part == element::kCaseOn || part == element::kDefault))
                        b.check_case_body(*c, depth + 1);
                }
            return Fit::ok;
        }
    };

    void check_case_body(const Node& body, int depth) {
        // Works like check_commands, except that the values to compare with, which stand in the
        // same list, are no commands and are skipped.
        std::vector<const Node*> items;
        operands(body, items);
        for (const Node* c : items)
            if (!excluded(*c) &&
                !(c->line.item.table == kTableImport &&
                  c->line.item.function_id == element::kCaseEqu) &&
                fit(*c, ResultType::kCommand, depth + 1) == Fit::dropped)
                warn(c->pos, shown(*c) +
                                 " cannot stand as a command there, and the compiler "
                                 "leaves it out");
    }

    // What holds an operand: the named parameter it is the value of, or the
    // variable it is assigned to.
    struct Holder {
        // Either `element` and `param` are set or `assigned` is; with all three null the holder is
        // unknown and the message stays general.
        const ElementRow* element = nullptr;
        const ParamSpec* param = nullptr;
        const Node* assigned = nullptr;
    };

    // `=` on texts: the texts cannot stand as numbers. Says what the
    // comparison becomes at run time.
    void warn_text_comparison(const Node& n, const ElementRow& row, const Holder& holder) {
        // The number of operands that remain without the texts decides what the comparison does:
        // with one text and one number, `numbers` is 1 and the rest is tested against 0. With none
        // left, the whole comparison goes, and the holder tells what that means.
        size_t numbers = 0;
        for (const auto& c : n.children)
            if (!excluded(*c) && !is_text_operand(*c)) ++numbers;
        const std::string name(row.name);
        std::string effect;
        if (numbers == 1) {
            effect = "the compiler leaves the texts out, so at run time '" + name +
                     "' tests the other operand against 0";
        } else if (numbers > 1) {
            effect = "the compiler leaves the texts out, so at run time '" + name +
                     "' compares only the numbers";
        } else if (holder.param && holder.element) {
            std::string param(element_name(holder.param->id));
            const std::string prefix = std::string(holder.element->name) + "_";
            if (param.compare(0, prefix.size(), prefix) == 0) param = param.substr(prefix.size());
            effect = "the compiler leaves it out, so at run time the " + param + " of '" +
                     std::string(holder.element->name) + "' is always " +
                     (holder.param->default_logic ? "true" : "false") + " (its default)";
        } else if (holder.assigned) {
            effect = "the compiler leaves it out, so at run time the assignment to " +
                     shown(*holder.assigned) + " does nothing";
        } else {
            effect = "the compiler leaves it out, and what holds it goes without it";
        }
        warn(n.pos, "'" + name + "' compares numbers, not texts: " + effect +
                        "; expected equ_text (or text_greater) for texts");
    }

    bool is_text_operand(const Node& c) const {
        // A text is either a constant in place or a reference to a declaration that holds text.
        // Calls and elements that give a text are not recognized here.
        const TreeItem& it = c.line.item;
        if (it.table == kTableImport && it.function_id == element::kTextConst) return true;
        if (it.table == kTableGlobal || it.table == kTableLocal)
            if (const Node* d = declaration_of(c); d && value_of(*d) == ResultType::kText)
                return true;
        return false;
    }

    bool has_text_operand(const Node& n) const {
        for (const auto& c : n.children) {
            const TreeItem& it = c->line.item;
            if (it.table == kTableImport && it.function_id == element::kTextConst) return true;
            if (it.table == kTableGlobal || it.table == kTableLocal)
                if (const Node* d = declaration_of(*c); d && value_of(*d) == ResultType::kText)
                    return true;
        }
        return false;
    }

    // The names of the parameters of the function whose declarations are
    // `callee`, in their order.
    std::string parameter_names(const Scope* callee) const {
        std::string names;
        auto d = define_of_scope_.find(callee);
        if (d == define_of_scope_.end() || !d->second->node) return names;
        // Reads the nodes of the define and not its scope, whose map would give the names in
        // alphabetical order. Parameters without a name cannot be bound and are left out.
        for (const auto& part : d->second->node->children)
            if (part->line.item.function_id == element::kIparam ||
                part->line.item.function_id == element::kOparam)
                for (const auto& p : part->children)
                    if (!p->label.empty()) names += (names.empty() ? "" : ", ") + p->label;
        return names;
    }

    // A call's operands that bind to no declaration of the callee: the call
    // ignores them (arguments bind by name, never by position).
    void warn_positional_arguments(const Node& call) {
        // A reference with a child is a name=value pair, and a bare reference to one of the
        // callee's own declarations counts as bound as well. What remains was written by position.
        for (const auto& c : call.children) {
            if (excluded(*c)) continue;
            const TreeItem& it = c->line.item;
            const bool reference = it.table == kTableGlobal || it.table == kTableLocal;
            if (reference && !c->children.empty()) continue;  // name=value: bound, or told
            if (it.table == kTableLocal && call.callee) {
                const Node* d = declaration_of(*c);
                bool bound = false;
                for (const auto& [label, node] : call.callee->labels)
                    bound |= node == d;
                if (bound) continue;
            }
            const std::string names = parameter_names(call.callee);
            warn(c->pos, shown(*c) + " is ignored: a call of " + shown(call) +
                             " takes its arguments by name, not by position, expected " +
                             (names.empty() ? std::string("none, for it has no parameters")
                                            : "NAME=value with its parameters (" + names + ")"));
            return;  // one warning per call
        }
    }

    Fit fit_reference(const Node& n, ResultType type, int depth) {
        // A reference is judged by its declaration: as a call for a function, as a read when a
        // value is wanted, and as an assignment when it stands as a command.
        const Node* d = declaration_of(n);
        if (!d) return Fit::dropped;
        note_sprite_reference(n, type);
        const int32_t id = d->line.item.function_id;
        if (id == element::kFunction) {
            warn_positional_arguments(n);
            // Checks the values of bound arguments against the types of their parameters. A value
            // that does not fit is reported here and does not spoil the call itself.
            for (const auto& c : n.children)
                if (!c->children.empty() && (c->line.item.table == kTableLocal) && !excluded(*c))
                    if (const Node* p = declaration_of(*c);
                        p && value_of(*p) != ResultType::kCommand &&
                        fit(*c->children[0], value_of(*p), depth + 1) == Fit::dropped &&
                        !excluded(*c->children[0]))
                        warn(c->children[0]->pos,
                             shown(*c->children[0]) + " cannot stand as " +
                                 type_name(value_of(*p)) + " for '" + p->label +
                                 "', and the call takes its initial value instead");
            // Any call may stand as a command, whatever it gives back. As a value it needs an
            // output of exactly the wanted type.
            if (type == ResultType::kCommand) return Fit::ok;
            const auto t = call_type(n.callee);
            return t && *t == type ? Fit::ok : Fit::dropped;
        }
        const ResultType v = value_of(*d);
        if (v == ResultType::kCommand) {
            // Another element declared (command_line ...): it compiles as that element.
            const ElementRow* row = find_element(id);
            if (!row) return Fit::dropped;
            // Follows the same rule as fit: an element without a form for any type passes in
            // silence.
            bool runs = false;
            for (int t = 0; t < kResultTypeCount; ++t)
                runs |= row->form(static_cast<ResultType>(t)) != nullptr;
            return !runs || row->form(type) ? Fit::ok : Fit::dropped;
        }
        // Types must match exactly, for nothing is converted between them.
        if (type != ResultType::kCommand) return type == v ? Fit::ok : Fit::dropped;
        // A variable named alone on a line does nothing as a command, and a list size cannot be
        // assigned.
        if (id == element::kListSize || n.children.empty()) return Fit::dropped;
        // Lets a warning about the value name the variable that will not be set.
        holder_ = {nullptr, nullptr, &n};
        const Fit f = fit(*n.children[0], v, depth + 1);
        if (f == Fit::dropped && !excluded(*n.children[0])) {
            warn(n.children[0]->pos, shown(*n.children[0]) + " assigned to " + shown(n) +
                                         ", which holds " + type_name(v) +
                                         ": the compiler leaves the assignment out");
            return Fit::told;
        }
        // A value that was excluded or already reported ends here as `told`, so the line gets no
        // further warning.
        return f == Fit::ok ? Fit::ok : Fit::told;
    }

    // Filled at the start of check_program; before that, lookups in it find nothing.
    std::map<const Scope*, const Define*> define_of_scope_;
    // A message slot between a caller and the next call of fit. fit takes the content out and
    // leaves it empty at once, so it cannot be mistaken for the holder of a deeper operand.
    Holder holder_;
    std::vector<const Node*> console_switches_, console_uses_;
    // Sprites declared without a picture file, with their first use in a body.
    std::map<const Node*, const Node*> pictureless_sprite_uses_;
    std::set<const Node*> sprites_assigned_;
    std::set<const Node*> outside_defines_;  // bodies at the top level

  public:
    // Read by build_source after run has finished, as run itself returns only the model.
    std::vector<SourceError> warnings_;
    std::vector<SourcePos> program_places_;

  private:
    const BuildOptions& options_;
    std::vector<SourceError>& errors_;
    ImageModel model_;
    size_t unknown_names_ = 0;
    // Holds references to the three members above, so it must be declared after them, and a copied
    // Builder would still write to the original's model.
    BuildContext ctx_{options_, model_, errors_};
    // Set by the directives and by scan_languages; the text count in it is compared with the real
    // one at the end.
    ChunkCounts counts_;
    std::vector<Block> blocks_;
    // The next free text number, shared by the blocks.
    uint32_t text_count_ = 0;
    Scope global_scope_;
    // Held through pointers because the tables below and the keys of define_of_scope_ keep
    // addresses into the defines, which must stay valid while this list grows.
    std::vector<std::unique_ptr<Define>> defines_;
    std::map<std::string, Define*> define_by_label_;
    std::map<const SourceLine*, Define*> define_lines_;
    struct PendingBody {
        const SourceLine* line;
        Define* define;
    };
    // The order of this list is the order of the source, and it fixes the order of the bodies in
    // the program table.
    std::vector<PendingBody> bodies_;
    std::vector<std::unique_ptr<Node>> global_, local_, program_;
    // Node by table index, refreshed by flatten and empty until the declarations are laid out.
    std::vector<Node*> global_lines_, local_lines_;
    // Work that waits for numbers: after the declarations, after the bodies, and last the raw
    // references. The functions of one list run in the order in which they were added.
    std::vector<std::function<void()>> after_declarations_, after_bodies_, pending_raw_refs_;
    std::set<const Node*> raw_id_given_;
    int paren_depth_ = 0;

    friend BuildResult build_source(const std::string&, const BuildOptions&);
};

}  // namespace

// The parser and the builder add to the same error list, and building goes on after a parse error
// to find more. A model comes back even then, so callers have to look at the errors before they
// use it.
BuildResult build_source(const std::string& text, const BuildOptions& options) {
    BuildResult result;
    SourceOutline outline = parse_outline(text, result.errors);
    Builder builder(options, result.errors);
    result.model = builder.run(outline);
    result.warnings = std::move(builder.warnings_);
    result.program_places = std::move(builder.program_places_);
    // Strict builds turn warnings into errors. This comes before the sorting, so both kinds end up
    // in one order and under one limit.
    if (options.strict) {
        result.errors.insert(result.errors.end(), result.warnings.begin(), result.warnings.end());
        result.warnings.clear();
    }
    auto in_order = [](std::vector<SourceError>& list, const std::string& noun) {
        // The stable sort keeps messages at one position in the order in which they were found.
        std::stable_sort(list.begin(), list.end(), [](const SourceError& a, const SourceError& b) {
            return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
        });
        // With 3 messages above the limit, the list is cut and closes with "and 3 more errors".
        // That line has no position and is added after the sort, so it stays last.
        if (list.size() > kMaxReportedErrors) {
            const size_t more = list.size() - kMaxReportedErrors;
            list.resize(kMaxReportedErrors);
            list.push_back(
                {{}, "and " + std::to_string(more) + " more " + noun + (more == 1 ? "" : "s")});
        }
    };
    in_order(result.errors, "error");
    in_order(result.warnings, "warning");
    return result;
}

// `text` must be the source that the warnings came from, since their line numbers are used to find
// the lines to quote.
std::string format_warnings(const std::string& file, const std::string& text,
                            const std::vector<SourceError>& warnings) {
    std::string out;
    for (const SourceError& w : warnings) {
        // A warning without a position is the count of the rest; there is no line to quote.
        if (w.pos.line == 0) {
            out += file + ": " + w.message + "\n";
            continue;
        }
        out += file + ":" + std::to_string(w.pos.line) + ":" + std::to_string(w.pos.column) +
               ": warning: " + w.message + "\n";
        // The source line and a caret under the column.
        size_t start = 0;
        for (int l = 1; l < w.pos.line && start != std::string::npos; ++l) {
            start = text.find('\n', start);
            if (start != std::string::npos) ++start;
        }
        // A line beyond the end of the text cannot be quoted, and the message alone remains.
        if (start == std::string::npos || start > text.size()) continue;
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        // Files with \r\n line ends leave a \r here, which would disturb the output.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += "    " + line + "\n    ";
        // Columns count characters, not bytes. Continuation bytes of UTF-8 (10xxxxxx) add no
        // space, so an "é" of two bytes moves the caret by one. For column 3 two spaces are
        // written before it.
        int column = 1;
        for (size_t i = 0; i < line.size() && column < w.pos.column; ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xc0) != 0x80) {
                out += ' ';
                ++column;
            }
        out += "^\n";
    }
    return out;
}

// Gives one line per error, with the position but without the quoted source that warnings get.
std::string format_errors(const std::string& file, const std::vector<SourceError>& errors) {
    std::string out;
    for (const SourceError& e : errors) {
        if (e.pos.line == 0)
            out += file + ": " + e.message + "\n";  // not at one place: the count of the rest
        else
            out += file + ":" + std::to_string(e.pos.line) + ":" + std::to_string(e.pos.column) +
                   ": " + e.message + "\n";
    }
    return out;
}

}  // namespace kv
