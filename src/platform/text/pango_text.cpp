// The text renderer of fontconfig, Pango and Cairo. Faces are found through
// fontconfig (so "Arial" gives its metric-compatible face where the system
// has one); lines are laid out by Pango and drawn by Cairo into a one-bit
// surface without antialiasing, so the mask is exact and the same on every
// backend. This is the text module (kovra-text.so), loaded when the first
// font is opened.
#include <cairo.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text_module.h"

namespace kv {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string utf8_of(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c == 0) c = ' ';  // Pango takes no zero characters
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 63)));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 63)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 63)));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        }
    }
    return out;
}

// The face's own average character width (the OS/2 table's), in ems; 0 when
// the face has none.
double average_width_in_ems(PangoFont* font) {
    hb_font_t* hb = pango_font_get_hb_font(font);
    if (!hb) return 0;
    hb_face_t* face = hb_font_get_face(hb);
    hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
    unsigned length = 0;
    const char* data = hb_blob_get_data(os2, &length);
    double ems = 0;
    const unsigned upem = hb_face_get_upem(face);
    if (data && length >= 4 && upem) {
        const auto units = static_cast<int16_t>(static_cast<uint8_t>(data[2]) << 8 |
                                                static_cast<uint8_t>(data[3]));
        ems = double(units) / upem;
    }
    hb_blob_destroy(os2);
    return ems;
}

class PangoRenderFont final : public RenderFont {
  public:
    PangoRenderFont(PangoContext* context, const FontRequest& r) : request_(r) {
        description_ = pango_font_description_new();
        pango_font_description_set_family(description_, r.face.c_str());
        pango_font_description_set_weight(
            description_, r.weight >= 700 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description_,
                                         r.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        const int height = std::max(1, r.height);
        // The cell (ascent + descent) is the requested height: measure the
        // face at one size and scale.
        pango_font_description_set_absolute_size(description_, double(height) * PANGO_SCALE);
        PangoFont* font = pango_context_load_font(context, description_);
        double em = height;
        double average = 0;
        if (font) {
            PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
            const double cell =
                double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) /
                PANGO_SCALE;
            pango_font_metrics_unref(m);
            if (cell > 0) em = height * height / cell;
            average = average_width_in_ems(font);
            g_object_unref(font);
        }
        pango_font_description_set_absolute_size(description_, em * PANGO_SCALE);
        // A width asks for glyphs stretched or squeezed to that average.
        if (r.width > 0 && average > 0) x_scale_ = r.width / (average * em);
        layout_ = pango_layout_new(context);
        pango_layout_set_font_description(layout_, description_);
        PangoAttrList* attributes = pango_attr_list_new();
        if (r.underline)
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (r.strikeout) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout_, attributes);
        pango_attr_list_unref(attributes);
    }
    ~PangoRenderFont() override {
        g_object_unref(layout_);
        pango_font_description_free(description_);
    }

    int32_t line_width(std::u16string_view text) override {
        set_text(text);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout_, nullptr, &logical);
        // Cut far below the int range, so that callers may add and subtract widths.
        return static_cast<int32_t>(std::lround(std::min(logical.width * x_scale_, 1e9)));
    }

    void set_text(std::u16string_view text) {
        const std::string utf8 = utf8_of(text);
        pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
    }

    // The glyphs are drawn stretched by the width's scale; Pango places them
    // at their natural advances, so the advances are stretched here alike.
    void stretch_advances() {
        if (x_scale_ == 1) return;
        PangoLayoutIter* it = pango_layout_get_iter(layout_);
        do {
            PangoLayoutRun* run = pango_layout_iter_get_run(it);
            if (!run) continue;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                PangoGlyphGeometry& g = run->glyphs->glyphs[i].geometry;
                g.width = static_cast<int>(std::lround(g.width * x_scale_));
                g.x_offset = static_cast<int>(std::lround(g.x_offset * x_scale_));
            }
        } while (pango_layout_iter_next_run(it));
        pango_layout_iter_free(it);
    }

    PangoLayout* layout() { return layout_; }
    double x_scale() const { return x_scale_; }
    const FontRequest& request() const { return request_; }

  private:
    FontRequest request_;
    PangoFontDescription* description_ = nullptr;
    PangoLayout* layout_ = nullptr;
    double x_scale_ = 1;
};

class PangoTextRenderer final : public TextRenderer {
  public:
    // Fontconfig is started on first use, so that runs without text pay nothing.
    PangoTextRenderer() = default;
    ~PangoTextRenderer() override {
        if (context_) g_object_unref(context_);
        if (map_) g_object_unref(map_);
    }

    void start() {
        if (context_) return;
        map_ = pango_cairo_font_map_new();
        context_ = pango_font_map_create_context(map_);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context_, 96);
    }

    std::unique_ptr<RenderFont> open_font(const FontRequest& request) override {
        start();
        return std::make_unique<PangoRenderFont>(context_, request);
    }

    void draw(RenderFont& base, std::span<const MaskLine> lines, int32_t width, int32_t height,
              std::vector<uint8_t>& mask) override {
        mask.assign(
            static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
        if (width <= 0 || height <= 0) return;
        auto& font = static_cast<PangoRenderFont&>(base);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        const double angle = font.request().escapement / 10.0 * kPi / 180;
        for (const MaskLine& line : lines) {
            cairo_save(cr);
            cairo_translate(cr, line.x, line.y);
            cairo_rotate(cr, -angle);  // counter-clockwise on a screen whose y runs down
            cairo_scale(cr, font.x_scale(), 1);
            cairo_move_to(cr, 0, 0);
            pango_cairo_update_layout(cr, font.layout());
            font.set_text(line.text);
            font.stretch_advances();
            pango_cairo_show_layout(cr, font.layout());
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        // Measuring afterwards is done upright and unstretched again.
        pango_context_set_matrix(context_, nullptr);
        cairo_surface_flush(surface);
        const unsigned char* bits = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int32_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(bits + ptrdiff_t{y} * stride);
            uint8_t* out = mask.data() + size_t(y) * size_t(width);
            // The bits of a 32-bit word in the machine's own order, lowest first.
            for (int32_t x = 0; x < width; ++x)
                out[x] = row[x >> 5] >> (x & 31) & 1;
        }
        cairo_surface_destroy(surface);
    }

    std::vector<std::string> families() override {
        start();
        PangoFontFamily** list = nullptr;
        int count = 0;
        pango_font_map_list_families(map_, &list, &count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.emplace_back(pango_font_family_get_name(list[i]));
        g_free(list);
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    PangoFontMap* map_ = nullptr;
    PangoContext* context_ = nullptr;
};

}  // namespace

}  // namespace kv

namespace {

kv::TextRenderer& pango_renderer() {
    static kv::PangoTextRenderer renderer;
    return renderer;
}

constexpr kv::TextModule kModule{pango_renderer};

}  // namespace

extern "C" const kv::TextModule* kovra_text_module(uint32_t version) {
    return version == kv::kTextModuleVersion ? &kModule : nullptr;
}
