#pragma once
// The fonts of window elements and graphic text: the rules that turn a
// choice (bold, italic, serif, fixed pitch, height, width factor, angle) into
// a face and its sizes, and the cache of 64 fonts that they share. Entries 0
// to 3 are the stock fonts and never leave; the others are reused once no
// user holds them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_renderer.h"

namespace kv {

struct FontChoice {
    bool bold = false, italic = false, underline = false, strikeout = false;
    bool serif = false, fixed = false;
    int32_t height = 0;       // pixels; its magnitude counts, 0 is the default
    double width_factor = 0;  // its magnitude counts, 0 is the face's own width
    double angle = 0;         // radians, counter-clockwise
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

inline constexpr int32_t kDefaultFontHeight = 16;
// The largest font height, and the largest average character width, in pixels.
inline constexpr int32_t kLargestFontSize = 32768;

// The face and sizes that a choice asks the renderer for: fixed pitch with
// serif the user font (0.6 of the height per unit of width factor), fixed
// pitch "Courier New" (0.58), serif "Times New Roman" (0.37), otherwise
// "Arial" (0.4); italic fixed pitch times 0.9; bold times 0.9 for fixed
// pitch, 1.06 otherwise, and weight 700.
FontRequest font_request(const FontChoice& choice, const std::string& user_face);

// The face used when both serif and fixed pitch are chosen (initially "Impact").
const std::string& user_font_face();
void set_user_font_face(const std::string& face);

class FontCache {
  public:
    static constexpr int kEntries = 64;
    static constexpr int kStockEntries = 4;

    explicit FontCache(TextRenderer& renderer);
    ~FontCache();

    // The font of a choice, with one more use counted; the number names the
    // use for release().
    struct Use {
        int entry = -1;
        RenderFont* font = nullptr;
    };
    Use acquire(const FontChoice& choice);
    void release(int entry);

    int use_count(int entry) const;
    TextRenderer& renderer() { return renderer_; }
    // Every font closed, the stock entries made again (the end of a run, tests).
    void reset();

  private:
    struct Entry {
        FontChoice choice;
        std::string face;  // the user font's face when it was made
        std::unique_ptr<RenderFont> font;
        int32_t uses = 0;
    };
    void make_stock();
    TextRenderer& renderer_;
    std::array<Entry, kEntries> entries_;
    // Fonts made while every entry was in use; freed at their release.
    std::vector<Entry> overflow_;
    int cursor_ = kStockEntries;
};

// The process's font cache, on the host's text renderer.
FontCache& font_cache();

}  // namespace kv
