// The system's text renderer, from the text module loaded on its first use:
// a program that draws no text never maps Pango, Cairo or fontconfig.
#include "platform/library_module.h"
#include "platform/problem_report.h"
#include "platform/text_module.h"

namespace kv {

namespace {

// Where the module cannot be loaded: the run goes on and its text stays
// unseen, after one line that says why.
class NoTextFont final : public RenderFont {
  public:
    int32_t line_width(std::u16string_view) override { return 0; }
};

class NoTextRenderer final : public TextRenderer {
  public:
    std::unique_ptr<RenderFont> open_font(const FontRequest&) override {
        return std::make_unique<NoTextFont>();
    }
    void draw(RenderFont&, std::span<const MaskLine>, int32_t width, int32_t height,
              std::vector<uint8_t>& mask) override {
        mask.assign(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0), 0);
    }
    std::vector<std::string> families() override { return {}; }
};

TextRenderer& loaded_renderer() {
    static TextRenderer* renderer = [] {
        Result<const TextModule*> module =
            load_module<TextModule>("text", "kovra_text_module", kTextModuleVersion);
        if (module) return &(*module)->renderer();
        report_problem("kovra: the text module " + module_file_name("text") +
                       " could not be loaded: " + module.error() +
                       "; text is not drawn (reinstall kovra)");
        static NoTextRenderer none;
        return static_cast<TextRenderer*>(&none);
    }();
    return *renderer;
}

// Loads the module at the first request, not when the host bundle is made.
class ModuleTextRenderer final : public TextRenderer {
  public:
    std::unique_ptr<RenderFont> open_font(const FontRequest& request) override {
        return loaded_renderer().open_font(request);
    }
    void draw(RenderFont& font, std::span<const MaskLine> lines, int32_t width, int32_t height,
              std::vector<uint8_t>& mask) override {
        loaded_renderer().draw(font, lines, width, height, mask);
    }
    std::vector<std::string> families() override { return loaded_renderer().families(); }
};

}  // namespace

TextRenderer& system_text_renderer() {
    static ModuleTextRenderer renderer;
    return renderer;
}

}  // namespace kv
