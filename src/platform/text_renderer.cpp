// The system's text renderer, from the text module loaded on its first use:
// a program that draws no text never maps Pango, Cairo or fontconfig.
#include <cstdio>

#include "platform/library_module.h"
#include "platform/text/text_module.h"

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
        using Entry = const TextModule* (*)(uint32_t);
        std::string error;
        auto entry = reinterpret_cast<Entry>(module_entry("text", "kovra_text_module", error));
        const TextModule* module = entry ? entry(kTextModuleVersion) : nullptr;
        if (entry && !module) error = module_file_name("text") + " belongs to another version of kovra";
        if (module) return &module->renderer();
        std::fprintf(stderr,
                     "kovra: the text module %s could not be loaded: %s; text is not drawn "
                     "(reinstall kovra)\n",
                     module_file_name("text").c_str(), error.c_str());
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
