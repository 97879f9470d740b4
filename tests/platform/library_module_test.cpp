// The payload of modules behind a packed executable: found by name, and a
// damaged or foreign end of file is refused with its reason, never read out
// of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/library_module.h"
#include "platform/module_payload.h"

namespace {

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A file of `prefix` bytes followed by the payload of two modules.
std::string packed_file(size_t prefix = 100) {
    std::string file(prefix, 'r');
    file += kv::module_payload({{"desktop", "DESKTOP-BYTES"}, {"text", "TEXT"}}, file.size());
    return file;
}

TEST(ModulePayload, FindsEachModuleByNameAndNothingElse) {
    const std::string file = packed_file();
    auto directory = kv::read_payload_directory(bytes_of(file), file.size());
    ASSERT_TRUE(directory) << directory.error();
    EXPECT_EQ(directory->start, 100u);
    const kv::PayloadEntry* e = directory->find("desktop");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(file.substr(e->offset, e->size), "DESKTOP-BYTES");
    EXPECT_TRUE(kv::module_bytes_match(*e, "DESKTOP-BYTES"));
    EXPECT_FALSE(kv::module_bytes_match(*e, "DESKTOP-BYTEZ"));
    ASSERT_NE(e = directory->find("text"), nullptr);
    EXPECT_EQ(file.substr(e->offset, e->size), "TEXT");
    EXPECT_EQ(directory->find("png"), nullptr);
    EXPECT_EQ(directory->find("tex"), nullptr);

    // Only the end of a large file is read: the tail alone finds the module.
    const std::string big = packed_file(3 * kv::kPayloadTailBytes);
    const std::string tail = big.substr(big.size() - kv::kPayloadTailBytes);
    directory = kv::read_payload_directory(bytes_of(tail), big.size());
    ASSERT_TRUE(directory) << directory.error();
    ASSERT_NE(e = directory->find("text"), nullptr);
    EXPECT_EQ(big.substr(e->offset, e->size), "TEXT");
}

TEST(ModulePayload, ADamagedOrMissingPayloadIsRefused) {
    const std::string good = packed_file();
    const size_t trailer = good.size() - 16;
    struct Case {
        const char* what;
        std::string file;
    };
    std::vector<Case> cases;
    cases.push_back({"no payload at all", std::string(200, 'x')});
    cases.push_back({"shorter than a trailer", good.substr(good.size() - 10)});
    cases.push_back({"the last byte cut", good.substr(0, good.size() - 1)});
    cases.push_back({"a byte appended", good + "x"});
    auto patched = [&](size_t at, uint32_t v) {
        std::string f = good;
        kv::store_u32(reinterpret_cast<uint8_t*>(f.data()) + at, v);
        return f;
    };
    cases.push_back({"a directory larger than the file", patched(trailer, 0xFFFFFFF0u)});
    cases.push_back({"more entries than the directory holds", patched(trailer + 4, 1000)});
    cases.push_back({"fewer entries than the directory holds", patched(trailer + 4, 1)});
    // The first entry's fields ("desktop": 1 + 7 bytes in).
    const size_t directory =
        trailer - kv::load_u32(reinterpret_cast<const uint8_t*>(good.data()) + trailer);
    cases.push_back({"an offset past the file", patched(directory + 8, 0xFFFFFFFFu)});
    cases.push_back({"a size past the file", patched(directory + 16, 0x7FFFFFFFu)});
    cases.push_back({"a gap between two modules", patched(directory + 16, 12)});
    for (const Case& c : cases) {
        auto read = kv::read_payload_directory(bytes_of(c.file), c.file.size());
        ASSERT_FALSE(read) << c.what;
        EXPECT_FALSE(read.error().empty()) << c.what;
    }
    // A tail said to be larger than its file.
    EXPECT_FALSE(kv::read_payload_directory(bytes_of(good), good.size() - 1));
}

// The build's list of modules is the loader's: every module the build makes
// is known (and packed), and no other name loads.
TEST(ModuleList, HoldsEveryModuleOfTheBuildAndNoOther) {
    std::vector<std::string> names(kv::module_names().begin(), kv::module_names().end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alsa", "desktop", "fluidsynth", "jpeg", "mp3", "png",
                                               "text", "wav-codecs"}));
    auto none = kv::module_entry("none-such", "entry");
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().find("not a module of kovra"), std::string::npos) << none.error();
}

}  // namespace
