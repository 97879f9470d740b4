/*
 * Turns font choices into renderer requests and shares the opened fonts by counting their uses. A
 * request to acquire looks for an equal entry first, then takes over an unused slot past the stock
 * fonts, and goes to the overflow list when none is free. The number it returns must come back
 * through release, which makes the slot reusable or closes an overflow font.
 */
#include "library/font_cache.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/host.h"

namespace kv {

namespace {

constexpr int32_t kStockUses = 0x40000000;
std::string user_face = "Impact";

// Negating INT32_MIN would overflow, so it becomes INT32_MAX.
int32_t magnitude(int32_t v) {
    return v == INT32_MIN ? INT32_MAX : v < 0 ? -v : v;
}

}  // namespace

const std::string& user_font_face() {
    return user_face;
}
void set_user_font_face(const std::string& face) {
    user_face = face;
}

FontRequest font_request(const FontChoice& c, const std::string& user) {
    FontRequest r;
    double base;
    if (c.fixed && c.serif)
        r.face = user, base = 0.6;
    else if (c.fixed)
        r.face = "Courier New", base = 0.58;
    else if (c.serif)
        r.face = "Times New Roman", base = 0.37;
    else
        r.face = "Arial", base = 0.4;
    if (c.fixed && c.italic) base *= 0.9;
    if (c.bold) base *= c.fixed ? 0.9 : 1.06;
    const int32_t height = magnitude(c.height);
    r.height = height ? std::min(height, kLargestFontSize) : kDefaultFontHeight;
    // A width beyond the largest font height is cut to it: far wider glyphs
    // are more than the renderer can scale (and no area is that wide).
    const double width = std::nearbyint(base * std::fabs(c.width_factor) * r.height - 0.1);
    // With a width factor of 0 the rounded value is not above 0, so the request carries width 0.
    // Bold Arial at height 16 and factor 1 gives 0.424 * 16 - 0.1 = 6.684, hence 7.
    r.width = width > 0 ? static_cast<int32_t>(std::min(width, double(kLargestFontSize))) : 0;
    // Radians become tenths of a degree in 0 to 3599: -pi/2 gives -900, then 2700. An infinite or
    // NaN angle becomes 0.
    const double tenths = std::nearbyint(c.angle / 3.14159265358979323846 * 1800);
    double e = std::isfinite(tenths) ? std::fmod(tenths, 3600.0) : 0;
    if (e < 0) e += 3600;
    r.escapement = static_cast<int32_t>(e);
    r.weight = c.bold ? 700 : 400;
    r.italic = c.italic;
    r.underline = c.underline;
    r.strikeout = c.strikeout;
    return r;
}

FontCache::FontCache(TextRenderer& renderer) : renderer_(renderer) {
    make_stock();
}
FontCache::~FontCache() = default;

void FontCache::make_stock() {
    // The stock fonts: proportional, fixed, bold, bold fixed, at the default size.
    for (int i = 0; i < kStockEntries; ++i) {
        Entry& e = entries_[i];
        e.choice = {};
        e.choice.fixed = i & 1;
        e.choice.bold = i & 2;
        e.face.clear();
        // The entry's own choice keeps height 0, which is what a default-height request is
        // compared with.
        FontChoice made = e.choice;
        made.height = kDefaultFontHeight;
        e.font = renderer_.open_font(font_request(made, user_face));
        e.uses = kStockUses;
    }
}

FontCache::Use FontCache::acquire(const FontChoice& wanted) {
    FontChoice choice = wanted;
    choice.height = magnitude(choice.height);
    const bool user = choice.fixed && choice.serif;
    for (int i = 0; i < kEntries; ++i) {
        Entry& e = entries_[i];
        // User fonts must also match the current face, so entries opened before a change of face
        // are passed over.
        if (e.font && e.choice == choice && (!user || e.face == user_face)) {
            ++e.uses;
            return {i, e.font.get()};
        }
    }
    Entry made{choice, user ? user_face : std::string(),
               renderer_.open_font(font_request(choice, user_face)), 1};
    // One round over entries 4 to 63, resuming where the last search ended.
    for (int tries = 0; tries < kEntries - kStockEntries; ++tries) {
        const int i = cursor_;
        cursor_ = cursor_ + 1 < kEntries ? cursor_ + 1 : kStockEntries;
        if (entries_[i].uses == 0) {
            entries_[i] = std::move(made);
            return {i, entries_[i].font.get()};
        }
    }
    overflow_.push_back(std::move(made));
    return {kEntries + static_cast<int>(overflow_.size()) - 1, overflow_.back().font.get()};
}

void FontCache::release(int entry) {
    if (entry >= 0 && entry < kEntries) {
        // At 0 the font stays open, so an equal choice can still pick it up until the slot is
        // reused.
        if (entries_[entry].uses > 0) --entries_[entry].uses;
        return;
    }
    const int i = entry - kEntries;
    if (i < 0 || i >= static_cast<int>(overflow_.size())) return;
    if (--overflow_[i].uses <= 0) {
        overflow_[i].font.reset();
        // Only the tail is removed, because the numbers of fonts still held are positions in this
        // list: releasing 64 while 65 is held leaves an empty slot.
        while (!overflow_.empty() && !overflow_.back().font)
            overflow_.pop_back();
    }
}

int FontCache::use_count(int entry) const {
    return entry >= 0 && entry < kEntries ? entries_[entry].uses : 0;
}

// Pointers and numbers handed out earlier are invalid afterwards.
void FontCache::reset() {
    for (Entry& e : entries_)
        e = Entry{};
    overflow_.clear();
    cursor_ = kStockEntries;
    make_stock();
}

FontCache& font_cache() {
    static FontCache cache(host().text);
    return cache;
}

}  // namespace kv
