// The runtime reserves address space only for the regions it uses: it runs
// under an address-space limit of 1 GB.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(AddressLimit, TheSampleRunsWithin1GBOfAddressSpace) {
#if KOVRA_SANITIZE
    GTEST_SKIP() << "the sanitizer reserves far more than 1 GB for its shadow memory";
#else
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        setrlimit(RLIMIT_AS, &limit);
        execl(KOVRA_EXE, KOVRA_EXE, "run", "--headless", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
