// Masked blocks drawn many pixels at a time give what drawing pixel by pixel
// gives: transparent pixels keep the target, shadow pixels darken it through
// the shadow table, every other pixel replaces it, at every width and offset
// (so every mix of whole groups and the pixels left over is met).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/drawing_kind.h"
#include "graphics/palette.h"

namespace kv {
namespace {

TEST(MaskedDrawing, GroupsOfPixelsMatchPixelByPixel) {
    std::mt19937 random(7);
    const auto& shadow = shadow_table();
    for (int32_t width = 1; width <= 70; ++width) {
        for (int density : {0, 1, 3, 16}) {  // shadow pixels: none, rare ... many
            const int32_t height = 3, stride = width + 5;
            std::vector<uint8_t> source(static_cast<size_t>(stride * height));
            std::vector<uint8_t> target(source.size());
            for (auto& p : source) {
                const uint32_t r = random() % 32;
                p = r < 8 ? kTransparentIndex
                    : density && r < 8u + static_cast<uint32_t>(density) ? kShadowIndex
                                                                          : static_cast<uint8_t>(2 + random() % 222);
            }
            for (auto& p : target)
                p = static_cast<uint8_t>(random() % 224);
            std::vector<uint8_t> expected = target;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t p = source[static_cast<size_t>(y * stride + x)];
                    uint8_t& t = expected[static_cast<size_t>(y * stride + x)];
                    if (p == kTransparentIndex) continue;
                    t = p == kShadowIndex ? shadow[t] : p;
                }
            draw_block(target.data(), stride, {source.data(), stride}, width, height,
                       kStateMasked);
            ASSERT_EQ(target, expected) << "width " << width << ", shadow density " << density;
        }
    }
}

}  // namespace
}  // namespace kv
