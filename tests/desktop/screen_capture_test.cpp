// Reading the screen on X11, under a virtual X server of its own: the parts
// of the rectangle on the screen show its colour, the parts beyond it stay
// black. Skips when no X server can be started.
#include "platform/desktop/screen_capture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/spawn.h"
#include "support/virtual_screen.h"

namespace kv {
namespace {

using kv::test::spawn;

int run(std::vector<std::string> args) {
    const pid_t pid = spawn(std::move(args));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScreenCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<kv::test::VirtualScreen>("320x240x24");
        const std::string& display = server_->name();
        if (display.empty()) GTEST_SKIP() << "Xvfb cannot be started";
        setenv("DISPLAY", display.c_str(), 1);
        // Wait until the server takes clients. (-noreset: the root keeps its
        // colour when xsetroot disconnects.)
        for (int i = 0; i < 100; ++i) {
            if (run({"xsetroot", "-solid", "#ff8000"}) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        GTEST_SKIP() << "no X server answered on " << display;
    }
    std::unique_ptr<kv::test::VirtualScreen> server_;
};

TEST_F(ScreenCapture, ReadsTheRootWindowAndLeavesTheRestBlack) {
    // 20 x 20 at (310, -5): columns 310 ... 319 and rows 0 ... 14 lie on the
    // 320 x 240 screen.
    std::vector<uint8_t> rgb(20 * 20 * 3, 7);
    ASSERT_TRUE(capture_screen_rect(310, -5, 20, 20, rgb));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * 20 + size_t(x)) * 3];
            const bool on_screen = x < 10 && y >= 5;
            const std::vector<uint8_t> want =
                on_screen ? std::vector<uint8_t>{255, 128, 0} : std::vector<uint8_t>{0, 0, 0};
            ASSERT_EQ(std::vector<uint8_t>(p, p + 3), want) << x << "," << y;
        }
    EXPECT_FALSE(capture_screen_rect(0, 0, 4, 4, std::span<uint8_t>(rgb.data(), 10)));
}

}  // namespace
}  // namespace kv
