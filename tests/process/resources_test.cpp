// The executable's resources: a fixed table, and a registration past its end
// is refused with the reason (the executable reports it and ends).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "process/resources.h"

namespace {

TEST(Resources, ARegistrationPastTheTableIsRefusedAndTheTableKept) {
    static const uint8_t bytes[] = {1, 2, 3};
    for (uint32_t n = 0; n < kv::kMaxResources; ++n)
        ASSERT_TRUE(kv::register_resource("TEST", n, bytes)) << n;
    // Replacing one that is there still works; one more does not.
    EXPECT_TRUE(kv::register_resource("TEST", 0, bytes));
    const kv::Result<void> more = kv::register_resource("TEST", kv::kMaxResources, bytes);
    ASSERT_FALSE(more);
    EXPECT_NE(more.error().find("more than 16 resources"), std::string::npos) << more.error();
    EXPECT_TRUE(kv::find_resource("TEST", kv::kMaxResources - 1));
    EXPECT_FALSE(kv::find_resource("TEST", kv::kMaxResources));
    for (uint32_t n = 0; n < kv::kMaxResources; ++n)
        kv::forget_resource("TEST", n);
}

}  // namespace
