/*
 * Fills the table that turns a blue, green and red triple, cut to 64 steps per channel, into a
 * palette index. A first pass searches the program colours for the one nearest to the centre of
 * each cell; a second pass then writes the program colours into their own cells.
 */
#include "graphics/colour_lookup.h"

#include <cstdlib>

namespace kv {

void compute_colour_lookup_table(std::span<uint8_t, kColourLookupSize> table) {
    // Distances per channel, one row per colour, so that the inner loop is
    // three additions.
    static constexpr int kColours = kLastColourIndex - kFirstColourIndex + 1;
    int red_distance[64][kColours], green_distance[64][kColours], blue_distance[64][kColours];
    for (int c = 0; c < 64; ++c) {
        // Step 0 stands for values 0 to 3 and is measured from 2; step 63 is measured from 254.
        const int centre = c * 4 + 2;
        for (int i = 0; i < kColours; ++i) {
            const Rgb& p = kPalette[kFirstColourIndex + i];
            red_distance[c][i] = std::abs(p.red - centre);
            green_distance[c][i] = std::abs(p.green - centre);
            blue_distance[c][i] = std::abs(p.blue - centre);
        }
    }
    int blue_green[kColours];
    for (int b = 0; b < 64; ++b) {
        for (int g = 0; g < 64; ++g) {
            for (int i = 0; i < kColours; ++i)
                blue_green[i] = blue_distance[b][i] + green_distance[g][i];
            for (int r = 0; r < 64; ++r) {
                int best = 0, best_distance = blue_green[0] + red_distance[r][0];
                for (int i = 1; i < kColours; ++i) {
                    const int d = blue_green[i] + red_distance[r][i];
                    if (d < best_distance) {
                        best_distance = d;
                        best = i;
                    }
                }
                table[std::size_t(b) * 4096 + std::size_t(g) * 64 + std::size_t(r)] =
                    static_cast<uint8_t>(kFirstColourIndex + best);
            }
        }
    }
    // This has to follow the search: a cell's centre can be nearer to some other colour than to
    // the program colour lying in that cell, and the search would overwrite these entries.
    for (int index = kFirstColourIndex; index <= kLastColourIndex; ++index) {
        const Rgb& p = kPalette[index];
        table[colour_lookup_position(p.blue, p.green, p.red)] = static_cast<uint8_t>(index);
    }
}

}  // namespace kv
