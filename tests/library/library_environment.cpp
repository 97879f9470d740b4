// Starts the memory manager once for the library's tests, as start-up does.
#include <gtest/gtest.h>

#include "process/memory.h"

namespace {

class MemoryEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(kv::memory::start()); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new MemoryEnvironment);

}  // namespace
