/*
 * Chooses the zoom at which the graphic area fits a client area and maps pixels between the two. A
 * caller gets a zoom from fitting_zoom and hands it to AreaScale::set, which centres the scaled
 * area and fills the index tables. scaled_rect then turns a changed area rectangle into a screen
 * rectangle, and scale_block copies that part through the tables. Both depend on the tables
 * matching the current scaled size.
 */
#include "graphics/area_scale.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr double kSmallestZoom = 1.0 / 32;

// Halves round up, so that scaling by 2 doubles every pixel alike (ties to
// even would show every other pixel three times).
int32_t round_to_int(double v) {
    return static_cast<int32_t>(std::floor(v + 0.5));
}

}  // namespace

double zoom_step(bool full_screen) {
    return full_screen ? 0.25 : 1.0 / 32;
}

double round_zoom(double zoom, bool full_screen) {
    const double step = zoom_step(full_screen);
    if (!(zoom >= kSmallestZoom)) return kSmallestZoom;  // also not-a-number
    // In a window 1.3 gives floor(41.6) / 32 = 1.28125, in full screen 1.25. A full-screen zoom
    // under 1/4 floors to 0, and the max lifts it to 1/32.
    return std::max(std::floor(zoom / step) * step, kSmallestZoom);
}

double fitting_zoom(int32_t client_width, int32_t client_height, int32_t width, int32_t height,
                    bool full_screen) {
    if (width <= 0 || height <= 0) return 1;
    // The client may fall a few pixels short of the scaled area (a frame
    // that the screen cut), but never by a whole step of zoom: for an area
    // narrower than 5 tiles a client of exactly its size keeps zoom 1.
    auto slack = [](int32_t side) { return std::min(4, side / 32 - 1); };
    // A side of 32 pixels gets no slack, 64 gets 1, and 160 or more gets 4. So a 320 pixel side in
    // a 316 pixel client still gives (316 + 4) / 320 = 1. The tighter direction decides.
    const double zoom = std::min(double(client_width + slack(width)) / width,
                                 double(client_height + slack(height)) / height);
    return round_zoom(zoom, full_screen);
}

void drag_client_size(int32_t& client_width, int32_t& client_height, int32_t width, int32_t height,
                      bool full_screen) {
    if (width <= 0 || height <= 0) return;
    // For a 320 x 320 area dragged to 480 x 320 the zooms 1.5 and 1 average to 1.25, and the
    // client becomes 400 x 400.
    const double mean = (double(client_width) / width + double(client_height) / height) / 2;
    const double zoom = round_zoom(mean, full_screen);
    client_width = scaled_length(width, zoom);
    client_height = scaled_length(height, zoom);
}

int32_t scaled_length(int32_t n, double zoom) {
    return round_to_int(n * zoom);
}

bool AreaScale::set(double new_zoom, int32_t width, int32_t height, int32_t client_width,
                    int32_t client_height) {
    zoom = new_zoom;
    const int32_t sw = scaled_length(width, zoom);
    const int32_t sh = scaled_length(height, zoom);
    // Negative when the slack let the area exceed the client: 316 - 320 gives an offset of -2,
    // cutting both edges alike.
    offset_x = (client_width - sw) / 2;
    offset_y = (client_height - sh) / 2;
    if (sw == scaled_width && sh == scaled_height) return false;
    scaled_width = sw;
    scaled_height = sh;
    rebuild_tables(width, height);
    return true;
}

void AreaScale::rebuild_tables(int32_t width, int32_t height) {
    screen_column.clear();
    screen_row.clear();
    area_column.clear();
    area_row_start.clear();
    // Empty tables mean a plain copy, so unscaled must be asked before indexing them, as
    // scaled_rect does.
    if (unscaled(width, height) || width <= 0 || height <= 0) return;
    const int32_t sw = std::max(scaled_width, 1), sh = std::max(scaled_height, 1);
    screen_column.resize(static_cast<size_t>(width));
    screen_row.resize(static_cast<size_t>(height));
    area_column.resize(static_cast<size_t>(sw));
    area_row_start.resize(static_cast<size_t>(sh));
    // The min is needed when shrinking: at zoom 1/4 column 31 of 32 rounds from 7.75 to 8, one
    // past the last screen column 7.
    for (int32_t i = 0; i < width; ++i)
        screen_column[i] = std::min(round_to_int(i * zoom), sw - 1);
    for (int32_t i = 0; i < height; ++i)
        screen_row[i] = std::min(round_to_int(i * zoom), sh - 1);
    for (int32_t i = 0; i < sw; ++i)
        area_column[i] = std::min(round_to_int(i / zoom), width - 1);
    for (int32_t i = 0; i < sh; ++i) {
        const int32_t row_from_top = std::min(round_to_int(i / zoom), height - 1);
        // Turns a row counted from the top into an offset in the bottom-first buffer: with height
        // 4 and width 10, top row 0 starts at 30.
        area_row_start[i] = (height - 1 - row_from_top) * width;
    }
}

PixelRect scaled_rect(const AreaScale& s, const PixelRect& area, int32_t width, int32_t height) {
    if (s.unscaled(width, height)) return area;
    PixelRect r;
    // Starting at the neighbour's position catches screen pixels that rounding gives to the
    // changed column. At zoom 1.5 area column 1 maps to screen column 2, yet screen column 1 shows
    // it too; starting from column 0's position includes it.
    r.left = area.left > 0 ? s.screen_column[area.left - 1] : 0;
    r.right = area.right < width ? s.screen_column[area.right] : s.scaled_width;
    r.top = area.top > 0 ? s.screen_row[area.top - 1] : 0;
    r.bottom = area.bottom < height ? s.screen_row[area.bottom] : s.scaled_height;
    return r;
}

// Needs filled tables, so it must not be called for an unscaled area, and `screen` must lie inside
// the scaled area because nothing is clipped here.
void scale_block(const AreaScale& s, const uint8_t* pixels, const PixelRect& screen, uint8_t* out,
                 int32_t out_stride) {
    const int32_t* columns = s.area_column.data() + screen.left;
    const int32_t w = screen.right - screen.left;
    for (int32_t y = screen.top; y < screen.bottom; ++y, out += out_stride) {
        const uint8_t* row = pixels + s.area_row_start[y];
        for (int32_t x = 0; x < w; ++x)
            out[x] = row[columns[x]];
    }
}

}  // namespace kv
