// The system's mixers on the desktop: ALSA's cards through the mixer module.
// The module always loads; the cards are walked where the machine has any
// (reading every control and writing back what it read, so nothing changes).
#include "platform/system_mixers.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/library_module.h"

namespace kv {
namespace {

TEST(SystemMixers, WalksTheCardsWhereThereAreAny) {
    SystemMixers mixers;
    const std::vector<std::string> cards = mixers.devices();
    EXPECT_TRUE(module_loaded("alsa"));
    if (cards.empty())
        GTEST_SKIP() << "this machine has no sound card (ALSA lists none): the system's mixer "
                        "cannot be walked here; a machine with one runs this test";
    for (size_t d = 0; d < cards.size(); ++d) {
        ASSERT_TRUE(mixers.open(d)) << cards[d];
        for (const MixerLine& destination : mixers.destinations()) {
            std::vector<MixerLine> lines{destination};
            lines.insert(lines.end(), destination.sources.begin(), destination.sources.end());
            for (const MixerLine& line : lines) {
                EXPECT_GE(line.channels, 1) << line.name;
                for (const MixerControl& c : mixers.controls(line.id)) {
                    std::vector<int64_t> values(size_t(c.channels) * size_t(c.items));
                    ASSERT_TRUE(mixers.read(c.id, false, values)) << line.name << " " << c.name;
                    for (int64_t v : values) {
                        EXPECT_GE(v, c.minimum) << line.name << " " << c.name;
                        EXPECT_LE(v, c.maximum) << line.name << " " << c.name;
                    }
                    EXPECT_TRUE(mixers.write(c.id, false, values)) << line.name << " " << c.name;
                    std::vector<int64_t> again(values.size());
                    ASSERT_TRUE(mixers.read(c.id, false, again));
                    EXPECT_EQ(again, values) << line.name << " " << c.name;
                }
            }
        }
        mixers.close();
    }
}

}  // namespace
}  // namespace kv
