// The runtime reserves address space only for the memory regions it uses: it
// starts and runs under an address-space limit of 1 GB.
#include <gtest/gtest.h>

#include <string>

#include "process/memory_routing.h"
#include "support/run_process.h"

namespace {

TEST(AddressLimit, TheSampleRunsWithin1GBOfAddressSpace) {
#if KOVRA_MEMORY_TO_C_LIBRARY
    GTEST_SKIP() << "the sanitizer reserves far more than 1 GB for its shadow memory";
#else
    const std::string kovra = kv::test::shell_quote(KOVRA_EXE);
    auto r = kv::test::run_process("ulimit -v 1048576 && " + kovra + " run --headless");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
#endif
}

}  // namespace
