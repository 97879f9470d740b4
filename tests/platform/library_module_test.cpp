// The payload of modules behind a packed executable: found by name, and a
// damaged or foreign end of file counts as no payload, never as a read out
// of bounds.
#include <gtest/gtest.h>

#include <string>

#include "platform/bytes.h"
#include "platform/library_module.h"

namespace {

using kv::PayloadEntry;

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
    PayloadEntry e;
    ASSERT_TRUE(kv::find_payload_module(bytes_of(file), file.size(), "desktop", e));
    EXPECT_EQ(file.substr(e.offset, e.size), "DESKTOP-BYTES");
    ASSERT_TRUE(kv::find_payload_module(bytes_of(file), file.size(), "text", e));
    EXPECT_EQ(file.substr(e.offset, e.size), "TEXT");
    EXPECT_FALSE(kv::find_payload_module(bytes_of(file), file.size(), "png", e));
    EXPECT_FALSE(kv::find_payload_module(bytes_of(file), file.size(), "tex", e));

    // Only the end of a large file is read: the tail alone finds the module.
    const std::string big = packed_file(3 * kv::kPayloadTailBytes);
    const std::string tail = big.substr(big.size() - kv::kPayloadTailBytes);
    ASSERT_TRUE(kv::find_payload_module(bytes_of(tail), big.size(), "text", e));
    EXPECT_EQ(big.substr(e.offset, e.size), "TEXT");
}

TEST(ModulePayload, ADamagedOrMissingPayloadIsNone) {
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
    auto patched = [&](size_t at, uint32_t v) {
        std::string f = good;
        kv::store_u32(reinterpret_cast<uint8_t*>(f.data()) + at, v);
        return f;
    };
    cases.push_back({"a directory larger than the file", patched(trailer, 0xFFFFFFF0u)});
    cases.push_back({"more entries than the directory holds", patched(trailer + 4, 1000)});
    // The first entry's offset ("desktop": 1 + 7 bytes in) pointing past the file.
    const size_t directory = trailer - kv::load_u32(reinterpret_cast<const uint8_t*>(good.data()) +
                                                    trailer);
    cases.push_back({"an offset past the file", patched(directory + 8, 0xFFFFFFFFu)});
    cases.push_back({"a size past the file", patched(directory + 16, 0x7FFFFFFFu)});
    for (const Case& c : cases) {
        PayloadEntry e;
        EXPECT_FALSE(kv::find_payload_module(bytes_of(c.file), c.file.size(), "desktop", e))
            << c.what;
    }
    // A tail said to be larger than its file.
    PayloadEntry e;
    EXPECT_FALSE(kv::find_payload_module(bytes_of(good), good.size() - 1, "desktop", e));
}

}  // namespace
