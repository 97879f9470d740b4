#pragma once
// The zoom of the graphic area in the main window and the index tables of the
// scaled copy.
//
// The zoom is the largest step (1/32 in a window, 1/4 in full screen, never
// below 1/32) at which the area fits the client area, allowing the area to
// be up to 4 pixels larger (less for areas narrower than 5 tiles, so that a
// client of the area's own size always gives zoom 1); the scaled area is
// centred. The scaled copy is nearest-neighbour through four precomputed
// tables, so no pixel needs arithmetic.
#include <cstdint>
#include <vector>

namespace kv {

// The zoom step: 1/4 in full-screen mode, 1/32 in a window.
double zoom_step(bool full_screen);
// Rounds a zoom down to its step; at least 1/32.
double round_zoom(double zoom, bool full_screen);
// The zoom at which a W x H area fits a CW x CH client area.
double fitting_zoom(int32_t client_width, int32_t client_height, int32_t width, int32_t height,
                    bool full_screen);
// The client size that keeps a W x H area's proportions while the frame is
// dragged to a proposed CW x CH: the mean of both zooms, rounded down to its
// step, times the area's size.
void drag_client_size(int32_t& client_width, int32_t& client_height, int32_t width, int32_t height,
                      bool full_screen);
// round(n x zoom), the scaled size of n pixels.
int32_t scaled_length(int32_t n, double zoom);

struct AreaScale {
    double zoom = 1;
    int32_t scaled_width = 0;  // SW, SH
    int32_t scaled_height = 0;
    int32_t offset_x = 0;  // of the scaled area in the client area
    int32_t offset_y = 0;
    // Area column -> screen column, area row (from the top) -> screen row,
    // screen column -> area column, screen row -> the start of its area row
    // in a buffer stored bottom row first. Empty while SW = W and SH = H.
    std::vector<int32_t> screen_column, screen_row, area_column, area_row_start;

    bool unscaled(int32_t width, int32_t height) const {
        return scaled_width == width && scaled_height == height;
    }
    // Sets the zoom and the scaled size and centres it in the client area;
    // rebuilds the tables when the scaled size changed. Returns true then.
    bool set(double zoom, int32_t width, int32_t height, int32_t client_width,
             int32_t client_height);
    void rebuild_tables(int32_t width, int32_t height);
};

// A rectangle in pixels, top-based: right and bottom exclusive.
struct PixelRect {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};

// The screen rectangle (relative to the scaled area) that a changed area
// rectangle covers: from the screen position of the column and row just
// before it (or 0) to that of the column and row just after it (or SW, SH).
PixelRect scaled_rect(const AreaScale& scale, const PixelRect& area, int32_t width, int32_t height);

// Fills `out` (rows `out_stride` apart, top row first) with the screen
// rectangle `screen` of the scaled image of `pixels` (W x H, bottom row first).
void scale_block(const AreaScale& scale, const uint8_t* pixels, const PixelRect& screen,
                 uint8_t* out, int32_t out_stride);

}  // namespace kv
