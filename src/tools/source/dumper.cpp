/*
 * Writes a program image back as source text, adding in braces the words that the builder would
 * not derive by itself. The trees and texts are read first, then labels, bodies and imports are
 * settled, in that order, because later steps use the results of earlier ones. Rendering runs
 * twice: the first pass records the order in which constants appear, from which the pool sizes
 * follow, and the second writes the final text. While rendering, each line builder fills an Expect
 * with what its text already implies, and attrs writes the rest.
 */
#include "tools/source/dumper.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "core/catalogue.h"
#include "image/image_writer.h"
#include "platform/bytes.h"
#include "process/code_page.h"
#include "tools/media_files.h"
#include "tools/source/dump_chunks.h"
#include "tools/source/dump_media.h"
#include "tools/source/language.h"
#include "tools/source/literals.h"
#include "tools/source/syntax.h"

namespace kv {

namespace {

// The longest expression, in bytes, that is kept on one line; a longer one is split into a head
// with its children on the lines below.
constexpr size_t kInlineLimit = 72;

std::string hex(uint32_t v) {
    char b[16];
    // At most "0x", eight digits and the terminator are written, 11 bytes, so the buffer is large
    // enough for any value.
    std::snprintf(b, sizeof b, "0x%x", v);
    return b;
}

// A stored -0.0 must not pass for the default 0.0, which == would allow.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Text literal of code-page bytes: UTF-8 when they convert back exactly,
// escapes for the rest.
std::string quote(const std::string& bytes, uint32_t code_page) {
    std::string utf8;
    const bool exact = decode_exactly(bytes, code_page, utf8);
    // When the bytes do not convert exactly they are passed on untouched, and the flag asks for
    // escapes.
    return quote_text(exact ? utf8 : bytes, !exact);
}

// A text constant written with a language tag first: cs:"..." (or !cs:"...").
bool is_tagged_text(const std::string& s) {
    // A leading ! is stepped over. For cs.2:"x" the scan stops at the colon, index 4, and finds
    // the quote after it; for "abc" it stops at 0 and the answer is no.
    size_t i = s[0] == '!' ? 1 : 0;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.'))
        ++i;
    return i > 0 && i + 1 < s.size() && s[i] == ':' && s[i + 1] == '"';
}

// Words that mean something to the source language by themselves. text_label turns them down, as a
// label spelled like one would be read differently.
bool reserved_word(const std::string& s) {
    static const std::set<std::string> words = {"true",  "false",   "inf",    "nan",
                                                "raw",   "empty",   "none",   "body",
                                                "group", "comment", "define", "pool"};
    return words.count(s) || is_infix_word(s) || is_top_keyword(s);
}

// An item with its place in the tree. The parent and the children are indices into the same nodes_
// vector, not pointers.
struct TNode {
    TreeItem item;
    int parent = -1;
    std::vector<int> children;
    int define = -1;  // LOCAL: the define (top-level index) whose subtree holds it
    // The link bits that follow from the tree's shape; attrs compares them with the low two bits
    // of the stored flags.
    int derived_links = 0;
};

struct Line {
    int depth;
    std::string text;
};

// An object serves one run: roots_, texts_ and the lists of children are appended to and not
// cleared. The image is held by reference and has to outlive the object.
class Dumper {
  public:
    explicit Dumper(const ProgramImage& img) : img_(img) {}

    // The only failure comes from read_trees, for a tree that nests too deep; nothing has been
    // rendered by then.
    Result<DumpedSource> run() {
        if (Result<void> trees = read_trees(); !trees) return trees.failure();
        read_texts();
        choose_labels();
        claim_bodies();
        decide_imports();
        // First a render that takes every constant inline, to see in which
        // order the constants would come. Pools hold the first `pool_[c]`
        // constants of a chunk; the rest stay inline where they appear in
        // that order, each once.
        render();
        for (int c = 0; c < kChunkCount; ++c) {
            // Constants outside bodies come first and those inside bodies after them, even though
            // a body may be written between two defines.
            std::vector<uint32_t> seq = seq_[0][c];
            seq.insert(seq.end(), seq_[1][c].begin(), seq_[1][c].end());
            // Only the last seq.size() constants can be inline.
            const uint32_t count = count_of(c);
            // With 10 constants of which 4 were seen, base is 6, so the two arrays below need only
            // 4 entries.
            const uint32_t base =
                count > seq.size() ? count - static_cast<uint32_t>(seq.size()) : 0;
            std::vector<uint32_t> uses(count - base, 0), at(count - base, 0);
            // Counts the uses of each constant from base up and keeps the place of its last use.
            // Constants below base go to the pool in any case and are skipped.
            for (size_t k = 0; k < seq.size(); ++k)
                if (seq[k] >= base && seq[k] < count) {
                    ++uses[seq[k] - base];
                    at[seq[k] - base] = static_cast<uint32_t>(k);
                }
            uint32_t first = count;
            // Walks back from the last constant while each was used exactly once and earlier than
            // the one after it. With 4 constants seen in the order 2, 0, 3, base is 1; 3 and 2
            // pass and 1 has no use, so first ends at 2. The pool then holds 0 and 1, while 2 and
            // 3 stay inline.
            while (first > base && uses[first - 1 - base] == 1 &&
                   (first == count || at[first - 1 - base] < at[first - base]))
                --first;
            pool_[c] = first;
        }
        // Without language blocks the texts hold no bytes: only their count
        // is written.
        if (img_.text_blocks().empty()) pool_[kChunkText] = count_of(kChunkText);
        // The first render named files too. Without the reset the second would find their names
        // taken and keep both sets.
        media_.reset();
        // With pool_ now set, inline_ok refuses the pooled constants, and lines refer to them by
        // index instead.
        render();
        return DumpedSource{chunk_lines(img_, explicit_imports_) + out_, media_.files()};
    }

  private:
    // ---- reading -------------------------------------------------------

    Result<void> read_trees() {
        // The items are a flat list with parents before their children; the shape comes from the
        // two link flags alone.
        for (int t = 0; t < 3; ++t) {
            const int chunk = kTreeChunkIds[t];
            auto& nodes = nodes_[t];
            nodes.resize(img_.count(chunk));
            // Holds the open items, those whose children are still being read; the innermost one
            // is the parent of the next item.
            std::vector<int> stack;
            for (uint32_t i = 0; i < img_.count(chunk); ++i) {
                TNode& n = nodes[i];
                n.item = img_.tree_item(chunk, i);
                n.parent = stack.empty() ? -1 : stack.back();
                if (n.parent >= 0)
                    nodes[static_cast<size_t>(n.parent)].children.push_back(static_cast<int>(i));
                else
                    roots_[t].push_back(static_cast<int>(i));
                if (n.item.has_children()) {
                    stack.push_back(static_cast<int>(i));
                    // Checked as soon as an item opens, so the recursive rendering later on works
                    // on a tree of bounded depth.
                    if (stack.size() >= static_cast<size_t>(kMaxSourceDepth)) {
                        return failure("the image nests its items deeper than " +
                                       std::to_string(kMaxSourceDepth) +
                                       " levels, more than a source holds");
                    }
                } else {
                    // A leaf without a next sibling also ends its parent, and so on up to the
                    // first ancestor that has one. That ancestor is popped as well, since the next
                    // item stands beside it. If root A has a sibling and one child B, the end of B
                    // empties the stack and the next item becomes a root.
                    bool sibling = n.item.has_next_sibling();
                    while (!sibling && !stack.empty()) {
                        sibling = nodes[static_cast<size_t>(stack.back())].item.has_next_sibling();
                        stack.pop_back();
                    }
                }
            }
            // The links that the builder will derive from this tree.
            auto derive = [&](const std::vector<int>& run) {
                // Works from the shape just read, not from the stored flags. An image whose last
                // item still claims a next sibling thus gets a links= attribute instead of losing
                // that bit.
                for (size_t k = 0; k < run.size(); ++k) {
                    TNode& n = nodes[static_cast<size_t>(run[k])];
                    n.derived_links = (n.children.empty() ? 0 : kHasChildren) |
                                      (k + 1 < run.size() ? kHasNextSibling : 0);
                }
            };
            derive(roots_[t]);
            for (auto& n : nodes)
                derive(n.children);
        }
        // Which define holds each LOCAL item.
        for (int r : roots_[kTreeLocal])
            mark_define(r, r);
        return {};
    }

    // Called with each LOCAL root as both arguments, so that afterwards every LOCAL item knows its
    // root, and a root names itself.
    void mark_define(int i, int define) {
        // Iterative: the tree may be deep.
        std::vector<int> todo{i};
        while (!todo.empty()) {
            int k = todo.back();
            todo.pop_back();
            nodes_[kTreeLocal][static_cast<size_t>(k)].define = define;
            for (int c : nodes_[kTreeLocal][static_cast<size_t>(k)].children)
                todo.push_back(c);
        }
    }

    // Fills texts_ by block and then by index. Scrambled bytes are restored here, so the rest of
    // the class works on plain code-page text.
    void read_texts() {
        const auto& blocks = img_.text_blocks();
        texts_.resize(blocks.size());
        for (size_t b = 0; b < blocks.size(); ++b) {
            for (uint32_t i = 0; i < img_.count(kChunkText); ++i) {
                auto bytes = img_.text(static_cast<uint32_t>(b), i);
                std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                if (img_.scrambled())
                    for (char& c : s)
                        c = static_cast<char>(unscramble(static_cast<uint8_t>(c)));
                texts_[b].push_back(std::move(s));
            }
        }
    }

    uint32_t count_of(int chunk) const { return img_.count(chunk); }

    // ---- texts -----------------------------------------------------------

    std::string block_tag(size_t b) const {
        const auto& blocks = img_.text_blocks();
        // Blocks may repeat a language. If blocks 0 and 2 both have the tag cs, the first is cs
        // and the later one cs.2, which keeps the tags distinct.
        int occurrence = 1;
        for (size_t k = 0; k < b; ++k)
            if (blocks[k].language_id == blocks[b].language_id) ++occurrence;
        std::string tag = language_tag(blocks[b].language_id);
        return occurrence > 1 ? tag + "." + std::to_string(occurrence) : tag;
    }

    // Joins the versions of one text: the first block's without a tag, the others with theirs,
    // empty ones left out. The index must be valid, as it is not checked here.
    std::string text_value(uint32_t i) const {
        const auto& blocks = img_.text_blocks();
        std::string out;
        for (size_t b = 0; b < blocks.size(); ++b) {
            const std::string& s = texts_[b][i];
            if (b > 0 && s.empty()) continue;
            // An empty text in the first block is dropped only if another block has something to
            // show; otherwise "" is written for it.
            if (b == 0 && s.empty()) {
                bool others = false;
                for (size_t k = 1; k < blocks.size(); ++k)
                    others |= !texts_[k][i].empty();
                if (others) continue;
            }
            if (!out.empty()) out += " ";
            if (b > 0) out += block_tag(b) + ":";
            out += quote(s, blocks[b].code_page);
        }
        // Nothing has been added only when the image has no language blocks at all.
        return out.empty() ? "\"\"" : out;
    }

    // The label that text i gives when it is a plain name: only in the first
    // block, and converting the same way back.
    std::optional<std::string> text_label(int32_t i) const {
        if (i < 0 || static_cast<uint32_t>(i) >= count_of(kChunkText) || texts_.empty())
            return std::nullopt;
        // A bare label can stand for the first language only, so a text that also exists in
        // another block must be written out.
        for (size_t b = 1; b < texts_.size(); ++b)
            if (!texts_[b][static_cast<size_t>(i)].empty()) return std::nullopt;
        std::string utf8;
        const std::string& bytes = texts_[0][static_cast<size_t>(i)];
        if (!decode_exactly(bytes, img_.text_blocks()[0].code_page, utf8)) return std::nullopt;
        // A label spelled like an element or a word of the language would not be read as a name.
        if (!is_identifier(utf8) || find_element(utf8) || reserved_word(utf8)) return std::nullopt;
        // Decoding exactly is not enough: the builder encodes the label again, and that has to
        // give the stored bytes.
        std::string back, bad;
        if (!encode_exactly(utf8, img_.text_blocks()[0].code_page, back, bad) || back != bytes)
            return std::nullopt;
        return utf8;
    }

    // ---- labels and layout --------------------------------------------------

    bool top_level_define(int32_t local_index) const {
        if (local_index < 0 || static_cast<size_t>(local_index) >= nodes_[kTreeLocal].size())
            return false;
        return nodes_[kTreeLocal][static_cast<size_t>(local_index)].parent < 0;
    }

    bool is_function_decl(const TreeItem& it) const {
        return it.table == kTableImport && it.function_id == element::kFunction;
    }

    // Labels the globals, then the locals, then the defines, which borrow the labels of global
    // functions and so come last. The scope maps filled on the way are what resolve searches
    // later.
    void choose_labels() {
        // Which items are referred to.
        std::set<uint32_t> referred_global, referred_local;
        // References can sit in any of the three trees, so all are searched before a label is
        // chosen.
        for (int t = 0; t < 3; ++t)
            for (const TNode& n : nodes_[t]) {
                if (n.item.table == kTableGlobal && n.item.index >= 0)
                    referred_global.insert(static_cast<uint32_t>(n.item.index));
                if (n.item.table == kTableLocal && n.item.index >= 0)
                    referred_local.insert(static_cast<uint32_t>(n.item.index));
            }
        std::set<std::string> used;
        global_label_.assign(nodes_[kTreeGlobal].size(), "");
        for (size_t i = 0; i < nodes_[kTreeGlobal].size(); ++i) {
            const TreeItem& it = nodes_[kTreeGlobal][i].item;
            if (it.table != kTableImport) continue;  // references are written raw
            auto from_name = text_label(it.name);
            // The first item with a usable name gets it; a later one of the same name falls
            // through to a made-up label, or to none if nothing needs one.
            if (from_name && !used.count(*from_name)) {
                global_label_[i] = *from_name;
            } else if (referred_global.count(static_cast<uint32_t>(i)) || is_function_decl(it)) {
                // A function without a usable name that points at LOCAL item 0 becomes main if
                // that is free. Others are named by index, such as _g12.
                std::string l = is_function_decl(it) && it.data_index == 0 && !used.count("main")
                                    ? "main"
                                    : "_g" + std::to_string(i);
                // A text in the image may already spell a made-up label, so underscores are added
                // until it is unique.
                while (used.count(l))
                    l += "_";
                global_label_[i] = l;
            }
            if (!global_label_[i].empty()) {
                used.insert(global_label_[i]);
                global_scope_[global_label_[i]] = static_cast<int>(i);
            }
        }
        // Locals: one name space per define.
        local_label_.assign(nodes_[kTreeLocal].size(), "");
        // Two defines may each have a local of the same name, so names are checked within one
        // define only.
        std::map<int, std::set<std::string>> per_define;
        for (size_t i = 0; i < nodes_[kTreeLocal].size(); ++i) {
            const TNode& n = nodes_[kTreeLocal][i];
            if (n.parent < 0 || n.item.table != kTableImport)
                continue;  // defines have labels of their own
            auto& names = per_define[n.define];
            auto from_name = text_label(n.item.name);
            if (from_name && !names.count(*from_name)) {
                // A local with neither a usable name nor a reference to it gets no label; its line
                // can do without one.
                local_label_[i] = *from_name;
            } else if (referred_local.count(static_cast<uint32_t>(i))) {
                std::string l = "_l" + std::to_string(i);
                while (names.count(l))
                    l += "_";
                local_label_[i] = l;
            }
            if (!local_label_[i].empty()) {
                names.insert(local_label_[i]);
                define_scope_[n.define][local_label_[i]] = static_cast<int>(i);
            }
        }
        // Defines: the label of the first global function naming them.
        std::set<std::string> define_names;
        // A define takes the label of the first global function that points at it, provided no
        // earlier define has that label. decl_node counts on this match to leave out the
        // function's data.
        for (int r : roots_[kTreeLocal]) {
            std::string label;
            for (size_t g = 0; g < nodes_[kTreeGlobal].size(); ++g) {
                const TreeItem& it = nodes_[kTreeGlobal][g].item;
                if (is_function_decl(it) && it.data_index == r && !global_label_[g].empty() &&
                    !define_names.count(global_label_[g])) {
                    label = global_label_[g];
                    break;
                }
            }
            if (label.empty()) {
                // No labelled function points here, so the define is named by its own index.
                label = "_l" + std::to_string(r);
                while (define_names.count(label))
                    label += "_";
            }
            define_names.insert(label);
            define_label_[r] = label;
            define_by_label_[label] = r;
        }
    }

    // Pairs each define with the body to be written inside it. Only PROGRAM roots qualify, and
    // their indices must rise, because defines are written in LOCAL order and bodies must still
    // come out in PROGRAM order. If three defines name bodies 0, 9 and 5, the third claims
    // nothing: body 5 is written on its own, and the define keeps data=5.
    void claim_bodies() {
        int last = -1;
        std::set<int> roots(roots_[kTreeProgram].begin(), roots_[kTreeProgram].end());
        for (int r : roots_[kTreeLocal]) {
            const TreeItem& it = nodes_[kTreeLocal][static_cast<size_t>(r)].item;
            if (it.data_chunk == kChunkProgram && roots.count(it.data_index) &&
                it.data_index > last) {
                define_body_[r] = it.data_index;
                claimed_[it.data_index] = r;
                last = it.data_index;
            }
        }
    }

    // ---- imports -------------------------------------------------------------

    // The IMPORT name the builder gives an item written with its head.
    std::optional<std::string> head_import(const TreeItem& it) const {
        if (it.table != kTableImport) return std::nullopt;
        const ElementRow* row = find_element(it.function_id);
        if (!row) return std::nullopt;
        return std::string(row->name);
    }

    // Rebuilds the list of import names in order of first use over the three trees. The IMPORT
    // chunk can be left out only if this list equals the image's and each item has the index that
    // its name gets.
    void decide_imports() {
        std::vector<std::string> derived;
        std::set<std::string> seen;
        bool match = true;
        std::vector<std::string> image_names;
        for (uint32_t i = 0; i < count_of(kChunkImport); ++i)
            image_names.emplace_back(img_.import_name(i));
        std::map<std::string, int32_t> derived_index;
        for (int t = 0; t < 3; ++t)
            for (const TNode& n : nodes_[t]) {
                // Defines and bodies are written as such: their name is "function".
                auto name = head_import(n.item);
                // Roots outside the GLOBAL tree are written as define or body lines, which imply
                // the name function whatever their ID says.
                if (t != kTreeGlobal && n.parent < 0)
                    name = n.item.table == kTableImport ? std::optional<std::string>("function")
                                                        : std::nullopt;
                if (!name) {
                    if (n.item.table == kTableImport) match = false;  // needs {index}
                    continue;
                }
                // A name gets its index on first sight: function, num, function gives 0, 1, 0.
                if (seen.insert(*name).second) {
                    derived_index[*name] = static_cast<int32_t>(derived.size());
                    derived.push_back(*name);
                }
                if (n.item.index != derived_index[*name]) match = false;
            }
        explicit_imports_ = !match || derived != image_names;
        import_index_.clear();
        // Attributes are judged against the list that the builder will really have: the written
        // one if explicit, else the derived one. emplace keeps the first index when a name is
        // listed twice.
        const auto& names = explicit_imports_ ? image_names : derived;
        for (size_t i = 0; i < names.size(); ++i)
            import_index_.emplace(names[i], static_cast<int32_t>(i));
    }

    // ---- rendering -------------------------------------------------------------

    void record(int chunk, int32_t index) {
        seq_[in_body_][chunk].push_back(static_cast<uint32_t>(index));
    }

    // True if the constant may be written where it is used. In the first render the pools are
    // still empty, so any valid index passes; -1 never does.
    bool inline_ok(int chunk, int32_t index) const {
        return index >= 0 && static_cast<uint32_t>(index) >= pool_[chunk] &&
               static_cast<uint32_t>(index) < count_of(chunk);
    }

    void emit(int depth, const std::string& text) {
        out_.append(static_cast<size_t>(depth) * 2, ' ');
        out_ += text;
        out_ += '\n';
    }

    // Starts clean each time, since it runs twice; the labels, scopes and import choices stay as
    // they are.
    void render() {
        out_.clear();
        for (auto& s : seq_)
            for (auto& v : s)
                v.clear();
        in_body_ = 0;
        render_pools();
        for (int r : roots_[kTreeGlobal])
            decl_node(kTreeGlobal, r, 0);
        // Defines in LOCAL order, bodies in PROGRAM order.
        size_t next_body = 0;
        const auto& bodies = roots_[kTreeProgram];
        // Writes the unclaimed bodies that come before `limit`, or all that are left if it is
        // negative. Claimed ones are passed over, as their define writes them.
        auto standalone_until = [&](int limit) {
            while (next_body < bodies.size() && (limit < 0 || bodies[next_body] < limit)) {
                const int b = bodies[next_body++];
                if (claimed_.count(b)) continue;
                body_line(b, 0, -1);
            }
        };
        for (int r : roots_[kTreeLocal]) {
            auto body = define_body_.find(r);
            // Bodies with lower indices must be out before this define brings its own, or the
            // PROGRAM order would change.
            if (body != define_body_.end()) standalone_until(body->second);
            define_line(r);
            if (body != define_body_.end()) {
                // define_line has already written the claimed body, so the cursor moves past it.
                while (next_body < bodies.size() && bodies[next_body] <= body->second)
                    ++next_body;
            }
        }
        standalone_until(-1);
    }

    // Attributes: the words that differ from what the builder derives.
    struct Expect {
        int32_t flags = 0;  // without bits 0 and 1
        int32_t table = kTableImport;
        std::optional<int32_t> index;  // nothing: always written
        int32_t chunk = -1, icon = -1;
        std::optional<int32_t> data = -1, name = -1, id = 0;  // nothing: always written
    };

    // Compares the item with what its line implies and returns the differences as "{...}", or ""
    // if there are none. index_attr tells the caller that an index had to be written. plain_words
    // makes the same comparison and has to be kept in step.
    std::string attrs(int t, const TNode& n, const Expect& e, bool& index_attr) {
        const TreeItem& it = n.item;
        std::string a;
        auto add = [&](const std::string& s) { a += (a.empty() ? "" : " ") + s; };
        index_attr = false;
        // The two link bits are judged apart from the other flags: a value of 6 splits into flags
        // 0x4 and links 2.
        if ((it.flags & ~3) != e.flags) add("flags=" + hex(static_cast<uint32_t>(it.flags & ~3)));
        if ((it.flags & 3) != n.derived_links) add("links=" + std::to_string(it.flags & 3));
        if (it.table != e.table) add("table=" + std::to_string(it.table));
        if (!e.index || it.index != *e.index) {
            add("index=" + std::to_string(it.index));
            index_attr = true;
        }
        if (it.data_chunk != e.chunk) add("chunk=" + std::to_string(it.data_chunk));
        if (!e.data || it.data_index != *e.data) add("data=" + std::to_string(it.data_index));
        if (it.icon != e.icon) add("icon=" + std::to_string(it.icon));
        if (!e.name || it.name != *e.name) {
            // A name that is not pooled is written as text even here. It is then recorded like any
            // other inline constant, so its place in the order counts.
            if (inline_ok(kChunkText, it.name)) {
                record(kChunkText, it.name);
                add("name=" + text_value(static_cast<uint32_t>(it.name)));
            } else {
                add("name=" + std::to_string(it.name));
            }
        }
        if (!e.id || it.function_id != *e.id) add("id=" + std::to_string(it.function_id));
        (void)t;
        return a.empty() ? "" : "{" + a + "}";
    }

    // The head of an element item and the words it implies.
    std::string element_head(const TreeItem& it, Expect& e, bool atom) const {
        // Sets the ID, table and index that the written name stands for, so that attrs can tell
        // what is missing.
        e.id = it.function_id;
        if (it.table != kTableImport && it.table != kTableGlobal && it.table != kTableLocal)
            e.table = kTableImport;
        const ElementRow* row = find_element(it.function_id);
        if (!row) {
            // The builder has no name to look up for an unknown ID, so the index is always written
            // beside the %number.
            e.index.reset();
            return "%" + std::to_string(it.function_id);
        }
        auto imp = import_index_.find(std::string(row->name));
        // Without an entry in the import list no index can be implied, and attrs will write it.
        if (it.table == kTableImport && imp != import_index_.end())
            e.index = imp->second;
        else
            e.index.reset();
        const std::string name(row->name);
        // A bare `=` heading a line would read as an assignment: it is quoted too.
        if (is_operator_symbol(name)) return atom || name == "=" ? "`" + name + "`" : name;
        // Names that are not identifiers, and infix words, go in backquotes so that they are not
        // read as operators or split.
        if (is_identifier(name) && !is_infix_word(name)) return name;
        return "`" + name + "`";
    }

    // A reference written raw: @g12 / @l3.
    std::string raw_ref(const TreeItem& it, Expect& e) const {
        e.table = it.table;
        // The text after @g or @l is the index itself, so it never needs an attribute.
        e.index = it.index;
        const auto& nodes = it.table == kTableGlobal ? nodes_[kTreeGlobal] : nodes_[kTreeLocal];
        // A reference takes the ID of the item it names, unless that item is a
        // reference itself (whose ID the builder may not know yet).
        if (it.index >= 0 && static_cast<size_t>(it.index) < nodes.size() &&
            nodes[static_cast<size_t>(it.index)].item.table == kTableImport)
            e.id = nodes[static_cast<size_t>(it.index)].item.function_id;
        else
            e.id.reset();  // {id=...}
        return std::string(it.table == kTableGlobal ? "@g" : "@l") + std::to_string(it.index);
    }

    // ---- pools and header ------------------------------------------------------

    // A global picture declared with this PICTURE index, by its label.
    std::string picture_name(uint32_t p) const {
        // The first labelled match wins; without one the cell shows the plain index.
        for (size_t g = 0; g < nodes_[kTreeGlobal].size(); ++g) {
            const TreeItem& it = nodes_[kTreeGlobal][g].item;
            if (it.table == kTableImport && it.function_id == element::kPicture &&
                it.data_index == static_cast<int32_t>(p) && !global_label_[g].empty() &&
                global_scope_.count(global_label_[g]))
                return global_label_[g];
        }
        return std::to_string(p);
    }

    void render_pools() {
        // Pool lines are written with `always`, because a constant's index is its place in the
        // pool and a line left out would shift those after it.
        for (int c : {kChunkReal, kChunkText, kChunkBool, kChunkPicture, kChunkMap,
                      kChunkBackground, kChunkSprite, kChunkSound, kChunkMusic}) {
            if (pool_[c] == 0) continue;
            if (c == kChunkText && img_.text_blocks().empty()) continue;
            emit(0, std::string("pool ") + pool_name(c));
            for (uint32_t i = 0; i < pool_[c]; ++i)
                emit(1, value_text(c, static_cast<int32_t>(i), true));
        }
    }

    // The written form of constant `index` of `chunk`; "" for the default value
    // (unless `always`).
    std::string value_text(int chunk, int32_t index, bool always) {
        const uint32_t i = static_cast<uint32_t>(index);
        switch (chunk) {
            case kChunkReal: {
                const double d = img_.real(i);
                // The comparison is by bits, so -0.0 is written out and does not turn into the
                // default.
                if (!always && same_bits(d, 0.0)) return "";
                return number_text(d);
            }
            case kChunkBool: {
                const uint8_t b = img_.chunk_bytes(kChunkBool)[i];
                if (!always && b == 0) return "";
                // A stored byte other than 0 and 1 is written as a number, so that it is not
                // flattened to true.
                return b == 0 ? "false" : b == 1 ? "true" : std::to_string(b);
            }
            case kChunkText: {
                // The text counts as the default only if it is empty in all languages.
                bool empty = true;
                for (const auto& block : texts_)
                    empty &= block[i].empty();
                if (!always && empty) return "";
                return text_value(i);
            }
            case kChunkMap:
                return media_.map_text(i, always, [this](uint32_t p) { return picture_name(p); });
            default:
                // file_stem_ is set only while decl_node writes a value, so files of pooled
                // constants are named by chunk and index.
                return media_.text(chunk, i, always, file_stem_);
        }
    }

    // ---- declarations ------------------------------------------------------------

    std::string name_label(int t, uint32_t i) const {
        return t == kTreeGlobal ? global_label_[i] : local_label_[i];
    }

    // Writes one declaration and, below it, its children. The line grows as head, label, name
    // text, value and attributes, and each part that is written updates `e`, so that attrs adds
    // only what is left.
    void decl_node(int t, int i, int depth) {
        const TNode& n = nodes_[t][static_cast<size_t>(i)];
        const TreeItem& it = n.item;
        Expect e;
        std::string head;
        // A table number that is none of the three known ones is still written as an element, with
        // a table= attribute.
        const bool element =
            it.table == kTableImport || (it.table != kTableGlobal && it.table != kTableLocal);
        if (element)
            head = element_head(it, e, false);
        else
            head = raw_ref(it, e);
        // The ! stands for exactly this flag value. Combined with other flags the whole word goes
        // into flags= instead.
        if ((it.flags & ~3) == kExcludedA) {
            head = "!" + head;
            e.flags = kExcludedA;
        }
        std::string line = head;
        const std::string label = element ? name_label(t, static_cast<uint32_t>(i)) : "";
        // The name: a label alone stands for its own text.
        if (!label.empty()) line += " " + label;
        auto as_text = text_label(it.name);
        if (!label.empty() && as_text && *as_text == label && inline_ok(kChunkText, it.name)) {
            // The label alone gives the name, but the text constant is still used up here and must
            // be counted.
            record(kChunkText, it.name);
            e.name = it.name;
        } else if (inline_ok(kChunkText, it.name)) {
            record(kChunkText, it.name);
            line += " " + text_value(static_cast<uint32_t>(it.name));
            e.name = it.name;
        } else if (!label.empty()) {
            e.name.reset();  // {name=N}: else the label would become the name
        }
        // The data.
        const bool known = element && it.table == kTableImport && find_element(it.function_id);
        const int chunk = element && find_element(it.function_id)
                              ? declared_data_chunk(it.function_id, static_cast<TreeKind>(t))
                              : -1;
        if (chunk >= 0) e.chunk = chunk;
        if (chunk >= 0) {
            if (it.function_id == element::kFunction && t == kTreeGlobal) {
                // The function's data is implied when a define has the same label. Without such a
                // define the index is always written.
                auto d = define_by_label_.find(label);
                if (d != define_by_label_.end())
                    e.data = d->second;
                else
                    e.data.reset();
            } else if (known && it.data_chunk == chunk && inline_ok(chunk, it.data_index) &&
                       (it.function_id != element::kListSize || list_size_inline(n, t))) {
                // Recorded before the value is made, and after the name, which keeps the order of
                // the constants the same in both renders.
                record(chunk, it.data_index);
                // Lets a media file take the name of its declaration.
                file_stem_ = label;
                std::string value = it.function_id == element::kListSize
                                        ? list_size_literal(n, t)
                                        : value_text(chunk, it.data_index, false);
                file_stem_.clear();
                // A default value leaves no "= ..." on the line, yet its constant stays recorded
                // and counts as inline.
                if (!value.empty()) line += " = " + value;
                e.data = it.data_index;
            } else {
                e.data.reset();
            }
        }
        bool index_attr = false;
        const std::string a = attrs(t, n, e, index_attr);
        if (!a.empty()) line += " " + a;
        emit(depth, line);
        // The children of such a list size are the digits already written as its number; lines for
        // them would add the digits twice.
        const bool digits_inline = it.function_id == element::kListSize &&
                                   it.table == kTableImport && it.data_chunk == kChunkReal &&
                                   inline_ok(kChunkReal, it.data_index) && list_size_inline(n, t);
        if (digits_inline) return;
        for (int c : n.children)
            decl_node(t, c, depth + 1);
    }

    // A num-like item whose children are plain digit items: their text.
    std::optional<std::string> digit_text(const TNode& n, int t) const {
        if (n.children.empty()) return std::nullopt;
        std::string s;
        for (int c : n.children) {
            const TNode& d = nodes_[t][static_cast<size_t>(c)];
            const TreeItem& it = d.item;
            // A digit that something refers to needs a line and a label of its own.
            if (t != kTreeProgram && !name_label(t, static_cast<uint32_t>(c)).empty())
                return std::nullopt;
            // A number literal has no room for attributes, so each digit item must hold just the
            // words that a plain digit gets. Anything else sends the caller to the longer form.
            if (!d.children.empty() || !digit_of(it.function_id) || it.table != kTableImport ||
                (it.flags & ~3) != 0 || (it.flags & 3) != d.derived_links || it.data_chunk != -1 ||
                it.data_index != -1 || it.icon != -1 || it.name != -1)
                return std::nullopt;
            auto imp = import_index_.find(std::string(element_name(it.function_id)));
            if (imp == import_index_.end() || imp->second != it.index) return std::nullopt;
            s.push_back(digit_of(it.function_id));
        }
        // It must read back as one number literal.
        std::vector<SourceError> errors;
        // The digit items can come in any order, so the text is put through the parser; if it
        // splits or rejects the text, there is no literal.
        SourceOutline o = parse_outline(s, errors);
        if (!errors.empty() || o.lines.size() != 1 || o.lines[0]->tokens.size() != 1 ||
            o.lines[0]->tokens[0].kind != TokenKind::kNumber || o.lines[0]->tokens[0].text != s)
            return std::nullopt;
        return s;
    }

    // The size is stored twice, as digit items and as a REAL constant. One literal can stand for
    // both only if its value has the same bits as the constant.
    bool list_size_inline(const TNode& n, int t) const {
        if (n.item.data_index < 0 ||
            static_cast<uint32_t>(n.item.data_index) >= count_of(kChunkReal))
            return false;
        auto s = digit_text(n, t);
        if (!s) return false;
        return same_bits(number_value(*s), img_.real(static_cast<uint32_t>(n.item.data_index)));
    }

    // Call this only after list_size_inline has returned true, as the result is dereferenced
    // unchecked.
    std::string list_size_literal(const TNode& n, int t) const { return *digit_text(n, t); }

    // Writes a define, its locals one level in and, last, the body it has claimed.
    void define_line(int r) {
        const TNode& n = nodes_[kTreeLocal][static_cast<size_t>(r)];
        const TreeItem& it = n.item;
        Expect e;
        e.id = element::kFunction;
        auto imp = import_index_.find("function");
        if (it.table == kTableImport && imp != import_index_.end()) e.index = imp->second;
        std::string line = "define " + define_label_[r];
        if (inline_ok(kChunkText, it.name)) {
            record(kChunkText, it.name);
            line += " " + text_value(static_cast<uint32_t>(it.name));
            e.name = it.name;
        }
        auto body = define_body_.find(r);
        if (body != define_body_.end()) {
            // The nested body line implies both words, so no attribute is needed for them.
            e.chunk = kChunkProgram;
            e.data = body->second;
        } else {
            e.chunk = -1;
            e.data = -1;
            if (it.data_index != -1 || it.data_chunk != -1) {
                // {data=...} keeps the chunk at 4 unless given.
                e.chunk = kChunkProgram;
                e.data.reset();
            }
        }
        bool index_attr = false;
        const std::string a = attrs(kTreeLocal, n, e, index_attr);
        if (!a.empty()) line += " " + a;
        emit(0, line);
        for (int c : n.children)
            decl_node(kTreeLocal, c, 1);
        // The define is passed on so that names in the body can resolve to its locals.
        if (body != define_body_.end()) body_line(body->second, 1, r);
    }

    // ---- bodies --------------------------------------------------------------

    struct Ctx {
        int define = -1;                           // the define whose locals the names see
        int callee = -1;                           // for arguments: the callee's define
        std::optional<std::string> parent_import;  // for parameter elements
    };

    // Writes a body line and its commands. A standalone body passes -1 as `define`, so no local
    // can be named by its label there and raw references are used.
    void body_line(int b, int depth, int define) {
        const TNode& n = nodes_[kTreeProgram][static_cast<size_t>(b)];
        Expect e;
        e.id = element::kFunction;
        auto imp = import_index_.find("function");
        if (n.item.table == kTableImport && imp != import_index_.end()) e.index = imp->second;
        // Set before attrs, which may already record a name, so that this constant joins the
        // sequence of the bodies too.
        in_body_ = 1;
        bool index_attr = false;
        std::string line = "body";
        const std::string a = attrs(kTreeProgram, n, e, index_attr);
        if (!a.empty()) line += " " + a;
        emit(depth, line);
        Ctx ctx;
        ctx.define = define;
        // The short parameter names depend on the parent's import name, so they are given up once
        // the index had to be written.
        ctx.parent_import = (n.item.table == kTableImport && !index_attr)
                                ? std::optional<std::string>("function")
                                : std::nullopt;
        for (int c : n.children)
            command(c, depth + 1, ctx);
        in_body_ = 0;
    }

    // What the builder's resolution gives a name: (table, index) or an element.
    struct Target {
        int32_t table = -1;  // 3 local, 2 global, 0 element, -1 none
        int32_t index = -1;  // item index or function ID
    };

    // Searches in a fixed order and stops at the first hit: the callee's locals and the parent's
    // parameters if `bound`, then the locals of the define, the globals and the elements. Callers
    // compare the result with their item, and a name that leads elsewhere is not used as it
    // stands.
    Target resolve(const std::string& name, const Ctx& ctx, bool bound) const {
        if (bound && ctx.callee >= 0) {
            auto s = define_scope_.find(ctx.callee);
            if (s != define_scope_.end()) {
                auto it = s->second.find(name);
                if (it != s->second.end()) return {kTableLocal, it->second};
            }
        }
        if (bound && ctx.parent_import) {
            // Under a parent called case, the name expr finds the element case_expr.
            if (const ElementRow* row = find_element(*ctx.parent_import + "_" + name))
                return {kTableImport, row->id};
        }
        if (ctx.define >= 0) {
            auto s = define_scope_.find(ctx.define);
            if (s != define_scope_.end()) {
                auto it = s->second.find(name);
                if (it != s->second.end()) return {kTableLocal, it->second};
            }
        }
        auto g = global_scope_.find(name);
        if (g != global_scope_.end()) return {kTableGlobal, g->second};
        if (const ElementRow* row = find_element(name)) return {kTableImport, row->id};
        return {};
    }

    // The callee of a call item: the define that its global function names.
    int callee_of(const TreeItem& it) const {
        // Follows a reference to its global function and on to the define named by its data. Any
        // break in that chain gives -1, which means there are no parameter names to offer.
        if (it.table != kTableGlobal || it.index < 0 ||
            static_cast<size_t>(it.index) >= nodes_[kTreeGlobal].size())
            return -1;
        const TreeItem& g = nodes_[kTreeGlobal][static_cast<size_t>(it.index)].item;
        if (g.table != kTableImport || g.function_id != element::kFunction) return -1;
        if (!top_level_define(g.data_index)) return -1;
        return g.data_index;
    }

    // The head of a body item, with the words it implies; `bound` for the
    // left side of `=` and for name=value.
    std::string body_head(const TNode& n, const Ctx& ctx, bool bound, bool atom, Expect& e) const {
        const TreeItem& it = n.item;
        if (it.table == kTableGlobal || it.table == kTableLocal) {
            const auto& labels = it.table == kTableGlobal ? global_label_ : local_label_;
            Expect r;
            std::string raw = raw_ref(it, r);
            e = r;
            if (it.index >= 0 && static_cast<size_t>(it.index) < labels.size() &&
                !labels[static_cast<size_t>(it.index)].empty()) {
                const std::string& l = labels[static_cast<size_t>(it.index)];
                // A label can be hidden, say a global by a local of the same name. Then the raw
                // form with the index is written instead.
                Target t = resolve(l, ctx, bound);
                if (t.table == it.table && t.index == it.index) return l;
            }
            return raw;
        }
        std::string head = element_head(it, e, atom);
        if (it.table == kTableImport && find_element(it.function_id) && head[0] != '`' &&
            head[0] != '%' && !is_operator_symbol(head)) {
            // A label may also hide an element of the same name; backquotes mark that the element
            // is meant.
            Target t = resolve(head, ctx, bound);
            if (t.table != kTableImport || t.index != it.function_id) head = "`" + head + "`";
        }
        return head;
    }

    // Tells whether attrs would write nothing, without recording a constant. An Expect word left
    // empty never matches, so such items are not put on one line.
    bool plain_words(const TNode& n, const Expect& e) const {
        const TreeItem& it = n.item;
        return (it.flags & ~3) == e.flags && (it.flags & 3) == n.derived_links &&
               it.table == e.table && e.index && it.index == *e.index && it.data_chunk == e.chunk &&
               it.data_index == e.data && it.icon == e.icon && it.name == e.name &&
               it.function_id == e.id;
    }

    // A body item written in one piece (no attributes anywhere inside), or nothing.
    // Records its constants only when `commit`.
    std::optional<std::string> inline_expr(int i, const Ctx& ctx, bool commit, int budget = 0) {
        // Despite its name, budget counts levels of nesting; past 64 the expression is given up,
        // which bounds the recursion.
        if (budget > 64) return std::nullopt;
        const TNode& n = nodes_[kTreeProgram][static_cast<size_t>(i)];
        const TreeItem& it = n.item;
        const bool excluded = (it.flags & ~3) == kExcludedA;
        const std::string bang = excluded ? "!" : "";
        Expect e;
        if (excluded) e.flags = kExcludedA;
        // Literals.
        if (it.table == kTableImport && it.function_id == element::kNum) {
            Expect h;
            element_head(it, h, true);
            e.id = h.id;
            e.index = h.index;
            auto s = digit_text(n, kTreeProgram);
            if (s && plain_words(n, e)) return bang + *s;
            // Children that do not form a plain number must keep lines of their own. A num without
            // children goes on and is written by name.
            if (!n.children.empty()) return std::nullopt;
        }
        if (it.table == kTableImport && it.function_id == element::kTextConst &&
            n.children.empty()) {
            Expect h;
            element_head(it, h, true);
            e.id = h.id;
            e.index = h.index;
            e.name = it.name;
            // A text held in the pool has no inline form, so the item then needs a line with a
            // name= attribute.
            if (inline_ok(kChunkText, it.name) && plain_words(n, e)) {
                if (commit) record(kChunkText, it.name);
                return bang + text_value(static_cast<uint32_t>(it.name));
            }
            return std::nullopt;
        }
        Expect h;
        const std::string head = body_head(n, ctx, false, true, h);
        h.flags = e.flags;
        // An attribute anywhere inside rules out the one-piece form, and the failure passes up to
        // the command that asked.
        if (!plain_words(n, h)) return std::nullopt;
        if (n.children.empty()) return bang + head;
        Ctx inner = child_ctx(n, ctx);
        std::vector<std::string> parts;
        size_t length = 0;
        for (int c : n.children) {
            // Parts are built without recording. If a later part does not fit, constants noted so
            // far would otherwise be counted although they were never written.
            auto part = argument(c, inner, false, budget + 1);
            if (!part) return std::nullopt;
            // A text of another language right after a text would continue it.
            if (!parts.empty() && parts.back().back() == '"' && (*part)[0] != '"' &&
                (*part)[0] != '(' && part->find(":\"") != std::string::npos &&
                is_tagged_text(*part))
                *part = "(" + *part + ")";
            length += part->size() + 1;
            // Stops early, before the remaining children are rendered for a line that is already
            // too long.
            if (length > kInlineLimit) return std::nullopt;
            parts.push_back(*part);
        }
        const ElementRow* row = it.table == kTableImport ? find_element(it.function_id) : nullptr;
        const std::string name = row ? std::string(row->name) : "";
        const bool op = row && (is_operator_symbol(name) || is_infix_word(name)) &&
                        (head == name || head == "`" + name + "`");
        std::string s = "(";
        // The operator goes between all operands, so three children give (a + b + c). With fewer
        // than two it is written in front, as a call would be.
        if (op && parts.size() >= 2) {
            for (size_t k = 0; k < parts.size(); ++k)
                s += (k ? " " + name + " " : "") + parts[k];
        } else {
            std::string shown = head;
            if (op && is_operator_symbol(name))
                shown = name;  // (- x)
            else if (op)
                return std::nullopt;  // (and x): a word alone is not an operator
            s += shown;
            for (const auto& p : parts)
                s += " " + p;
        }
        s = bang + s + ")";
        if (s.size() > kInlineLimit) return std::nullopt;
        if (commit) {
            // Record the constants in the order the builder takes them.
            inline_expr_commit(i, ctx);
        }
        return s;
    }

    // Walks the same items again and records their texts from left to right. The digits of a num
    // hold no constants, so it is passed over.
    void inline_expr_commit(int i, const Ctx& ctx) {
        const TNode& n = nodes_[kTreeProgram][static_cast<size_t>(i)];
        if (n.item.table == kTableImport && n.item.function_id == element::kTextConst &&
            n.children.empty()) {
            record(kChunkText, n.item.name);
            return;
        }
        if (n.item.table == kTableImport && n.item.function_id == element::kNum) return;
        Ctx inner = child_ctx(n, ctx);
        for (int c : n.children)
            inline_expr_commit(c, inner);
    }

    // A child in argument position: an operand, or name=value for a parameter.
    std::optional<std::string> argument(int c, const Ctx& ctx, bool commit, int budget) {
        const TNode& n = nodes_[kTreeProgram][static_cast<size_t>(c)];
        // The form name=value has room for one child and no flags. If the value does not fit on
        // one line, the item is tried as an ordinary operand.
        if (n.children.size() == 1 && (n.item.flags & ~3) == 0) {
            Expect e;
            const std::string bound = bound_name(n, ctx, e);
            if (!bound.empty() && plain_words(n, e)) {
                auto value = inline_expr(n.children[0], child_ctx(n, ctx), commit, budget + 1);
                if (value) return bound + "=" + *value;
            }
        }
        // A bare name must not be taken as a parameter of the callee.
        auto s = inline_expr(c, ctx, commit, budget);
        return s;
    }

    // The short name that `name=value` / `name = value` resolves to this item.
    std::string bound_name(const TNode& n, const Ctx& ctx, Expect& e) const {
        const TreeItem& it = n.item;
        if (it.table == kTableGlobal || it.table == kTableLocal) {
            Expect r;
            raw_ref(it, r);
            e = r;
            const auto& labels = it.table == kTableGlobal ? global_label_ : local_label_;
            if (it.index < 0 || static_cast<size_t>(it.index) >= labels.size()) return "";
            const std::string& l = labels[static_cast<size_t>(it.index)];
            if (l.empty()) return "";
            Target t = resolve(l, ctx, true);
            return t.table == it.table && t.index == it.index ? l : "";
        }
        if (it.table != kTableImport) return "";
        const ElementRow* row = find_element(it.function_id);
        if (!row) return "";
        element_head(it, e, false);
        const std::string name(row->name);
        // Under the parent case, case_expr is cut to expr, and resolve then confirms that expr
        // really means this element here.
        if (ctx.parent_import && name.rfind(*ctx.parent_import + "_", 0) == 0) {
            const std::string short_name = name.substr(ctx.parent_import->size() + 1);
            Target t = resolve(short_name, ctx, true);
            if (is_identifier(short_name) && t.table == kTableImport && t.index == it.function_id)
                return short_name;
        }
        return "";
    }

    // The define stays the same all the way down a body, while the callee and the parent's name
    // are taken afresh from each item.
    Ctx child_ctx(const TNode& n, const Ctx& ctx) const {
        Ctx inner;
        inner.define = ctx.define;
        inner.callee = callee_of(n.item);
        const ElementRow* row =
            n.item.table == kTableImport ? find_element(n.item.function_id) : nullptr;
        Expect e;
        if (row) {
            element_head(n.item, e, false);
            // The parent's name may shorten its parameters only if the item has the index that the
            // name implies.
            if (e.index && *e.index == n.item.index) inner.parent_import = std::string(row->name);
        }
        return inner;
    }

    bool is_operator_item(const TreeItem& it) const {
        if (it.table != kTableImport) return false;
        const std::string name(element_name(it.function_id));
        return !name.empty() && (is_operator_symbol(name) || is_infix_word(name));
    }

    // These elements have commands as children, so command never puts them on one line with their
    // arguments.
    bool holds_commands(const TreeItem& it) const {
        if (it.table != kTableImport) return false;
        const ElementRow* row = find_element(it.function_id);
        return row && (row->role == ElementRole::kBranch || row->role == ElementRole::kFunction ||
                       row->role == ElementRole::kNote);
    }

    // A child that holds commands or a parameter, or assigns: written on lines
    // of its own.
    bool structural_child(const TNode& parent, const TNode& c) const {
        if (c.children.empty()) return false;
        // A variable with a child is an assignment, unless the parent is a call, where it is a
        // named argument and may stay on the line.
        if (c.item.table == kTableGlobal || c.item.table == kTableLocal)
            return callee_of(parent.item) < 0;
        if (c.item.table != kTableImport) return false;
        const ElementRow* row = find_element(c.item.function_id);
        if (!row) return false;
        // Branches, and the parameters of the structures (case_expr, case_equ).
        if (row->role == ElementRole::kBranch ||
            (row->role == ElementRole::kParameter && row->subsystem == Subsystem::kProgram))
            return true;
        const std::string name(row->name);
        const std::string parent_name = parent.item.table == kTableImport
                                            ? std::string(element_name(parent.item.function_id))
                                            : "";
        // A child named after its parent, such as case_expr below case, is a parameter of it.
        return !parent_name.empty() && name.rfind(parent_name + "_", 0) == 0;
    }

    // Tries three forms in turn: an assignment, a one-line expression, and a head with its
    // children below. The first two are tried without recording, so a form that is dropped leaves
    // no trace in seq_.
    void command(int i, int depth, const Ctx& ctx) {
        const TNode& n = nodes_[kTreeProgram][static_cast<size_t>(i)];
        const TreeItem& it = n.item;
        Ctx inner = child_ctx(n, ctx);
        const bool group = it.table == kTableImport && is_group_or_comment(it);
        // name = value, then the other children.
        if (!n.children.empty() && (it.flags & ~3) == 0 && !group) {
            Expect e;
            const std::string target = bound_name(n, ctx, e);
            const bool variable = it.table == kTableGlobal || it.table == kTableLocal;
            // A variable may have more children than the value, and they follow as indented
            // commands. A parameter qualifies only with the value alone.
            if (!target.empty() && plain_words(n, e) && (variable || n.children.size() == 1)) {
                if (auto value = inline_expr(n.children[0], inner, false)) {
                    // The line is now certain, so the same call is made again to record its
                    // constants.
                    inline_expr(n.children[0], inner, true);
                    std::string v = *value;
                    const TNode& c = nodes_[kTreeProgram][static_cast<size_t>(n.children[0])];
                    // The right side runs to the end of the line and needs no outer parentheses. A
                    // comparison with = keeps them, or it would look like a second assignment.
                    if (v[0] == '(' && !(is_operator_item(c.item) &&
                                         std::string(element_name(c.item.function_id)) == "="))
                        v = v.substr(1, v.size() - 2);
                    emit(depth, target + " = " + v);
                    for (size_t k = 1; k < n.children.size(); ++k)
                        command(n.children[k], depth + 1, inner);
                    return;
                }
            }
        }
        if (!group) {
            if (auto s = inline_expr(i, ctx, false)) {
                std::string line = *s;
                bool one_line = false;
                if (line[0] != '(' && line[0] != '!') {
                    one_line = true;  // a name or a literal
                    // An operator alone on its line loses the backquotes: `+` becomes +.
                    if (line[0] == '`' && is_operator_symbol(line.substr(1, line.size() - 2)))
                        line = line.substr(1, line.size() - 2);
                } else if (line[0] == '(' && is_operator_item(it) && n.children.size() >= 2) {
                    // a + b; (a = b) keeps its parentheses, or it would assign.
                    if (std::string(element_name(it.function_id)) != "=")
                        line = line.substr(1, line.size() - 2);
                    one_line = true;
                } else if (line[0] == '(' && !is_operator_item(it) && !holds_commands(it)) {
                    // A call or plain element such as (f a b) becomes f a b, unless one of its
                    // children has to stand on a line of its own.
                    bool plain_children = true;
                    for (int c : n.children)
                        plain_children &=
                            !structural_child(n, nodes_[kTreeProgram][static_cast<size_t>(c)]);
                    if (plain_children) {
                        line = line.substr(1, line.size() - 2);
                        one_line = true;
                    }
                }
                if (one_line) {
                    // Recorded only now, when the one-line form has been accepted.
                    inline_expr(i, ctx, true);
                    emit(depth, line);
                    return;
                }
            }
        }
        // The head alone, its attributes, the children below.
        Expect e;
        std::string head;
        if (group) {
            // Groups and comments carry their title as a text after the word, so they skip the
            // forms above, which have no place for it.
            head = std::string(element_name(it.function_id));
            Expect h;
            element_head(it, h, false);
            e = h;
            if (inline_ok(kChunkText, it.name)) {
                record(kChunkText, it.name);
                head += " " + text_value(static_cast<uint32_t>(it.name));
                e.name = it.name;
            }
        } else {
            head = body_head(n, ctx, false, false, e);
            // No literal could be formed, so the element's plain name is written and its words
            // follow as attributes.
            if (is_literal_head(n)) head = std::string(element_name(it.function_id));
        }
        if ((it.flags & ~3) == kExcludedA) {
            head = "!" + head;
            e.flags = kExcludedA;
        }
        bool index_attr = false;
        const std::string a = attrs(kTreeProgram, n, e, index_attr);
        if (!a.empty()) head += " " + a;
        // A head with a written index does not lend its name to its children, so they appear under
        // their full names.
        if (index_attr) inner.parent_import.reset();
        emit(depth, head);
        for (int c : n.children)
            command(c, depth + 1, inner);
    }

    static bool is_group_or_comment(const TreeItem& it) {
        return it.function_id == element::kGroup || it.function_id == element::kComment;
    }

    // num and text_const written by name (not as literals).
    bool is_literal_head(const TNode& n) const {
        return n.item.table == kTableImport &&
               (n.item.function_id == element::kNum || n.item.function_id == element::kTextConst);
    }

    const ProgramImage& img_;
    // The nodes_ and roots_ arrays are indexed by tree kind; roots_ holds the items without a
    // parent, in image order.
    std::array<std::vector<TNode>, 3> nodes_;
    std::array<std::vector<int>, 3> roots_;
    // By block, then by text index, already unscrambled.
    std::vector<std::vector<std::string>> texts_;
    std::vector<std::string> global_label_, local_label_;
    // From label to GLOBAL index; the map below it does the same for the locals of each define.
    std::map<std::string, int> global_scope_;
    std::map<int, std::map<std::string, int>> define_scope_;
    std::map<int, std::string> define_label_;
    std::map<std::string, int> define_by_label_;
    std::map<int, int> define_body_;  // define -> claimed body
    std::map<int, int> claimed_;      // body -> define
    bool explicit_imports_ = false;
    // From import name to the index that an item of that name is taken to have.
    std::map<std::string, int32_t> import_index_;
    std::array<uint32_t, kChunkCount> pool_{};  // constants held by the pool of each chunk
    // The constants written inline during the last render, first by in_body_ and then by chunk.
    std::array<std::array<std::vector<uint32_t>, kChunkCount>, 2> seq_;
    int in_body_ = 0;
    std::string out_;
    // Made from img_, which must stay declared before it, as members are initialised in order of
    // declaration.
    MediaDumper media_{img_};
    std::string file_stem_;  // the name that the media file of a declaration takes
};

}  // namespace

// Uses a fresh Dumper for each image, since its tables are filled once and not emptied.
Result<DumpedSource> dump_image(const ProgramImage& image) {
    Dumper d(image);
    return d.run();
}

}  // namespace kv
