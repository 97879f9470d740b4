// Console mode and the main window: switching it on hides the shown window
// and switching it off shows it again; the console's title is the caption,
// set when console mode goes on, and again after a started program once a
// console is open. Run headless: the headless window records whether it is
// shown, and a console of the test's own records the titles.
#include "devices/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphic_area.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"
#include "interp/elements.h"
#include "library/element_fixture.h"
#include "platform/headless/headless_window.h"
#include "platform/host.h"
#include "support/host_with.h"
#include "window/main_window.h"

namespace kv {
namespace {

class TitleConsole final : public Console {
  public:
    void write_out(std::string_view) override {}
    void write_err(std::string_view) override {}
    bool read(std::string&, size_t) override { return false; }
    void set_title(std::string_view title) override { titles.emplace_back(title); }
    std::string charset() override { return "UTF-8"; }
    std::vector<std::string> titles;
};

class ConsoleMode : public test::ElementTest {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    void SetUp() override {
        test::ElementTest::SetUp();
        register_elements();
        set_host(&bundle);
        map_table().clear();
        map_table().append(new_map(2, 2));
        ASSERT_TRUE(create_main_window({64, 64}, "Tools"));
        start_graphic_area();  // its first redraw shows the window
        ASSERT_TRUE(window().shown());
    }
    void TearDown() override {
        reset_console();
        stop_graphic_area();
        reset_main_window();
        map_table().clear();
        set_host(nullptr);
        test::ElementTest::TearDown();
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(host().window); }

    void command(int32_t element, const std::vector<test::Emit>& operands = {}) {
        reset_exec();
        test::element(element, ResultType::kCommand, operands);
        run().pc = &exec_item(0);
        run_command();
    }
    void exec_wait(const char* line) {
        test::text_operands[0].set_bytes(std::string(line));
        command(id("exec_wait"), {test::text(0)});
    }

    TitleConsole console;
    Host& base = host();
    Host bundle = test::host_with(base, {.console = &console});
};

TEST_F(ConsoleMode, HidesTheShownWindowWhileItLastsAndShowsItAgainAfter) {
    command(id("console_on"));
    EXPECT_TRUE(console_mode());
    EXPECT_FALSE(window().shown());
    redraw();  // a redraw in console mode does not show it
    EXPECT_FALSE(window().shown());
    command(id("console_on"));
    EXPECT_FALSE(console_mode());
    EXPECT_TRUE(window().shown());
    redraw();
    EXPECT_TRUE(window().shown());
}

TEST_F(ConsoleMode, TheTitleIsTheCaptionAndAStartedProgramGivesItBackOnceAConsoleIsOpen) {
    exec_wait("true");  // no console yet: no title
    EXPECT_TRUE(console.titles.empty());
    command(id("console_on"));
    EXPECT_EQ(console.titles, std::vector<std::string>{"Tools"});
    exec_wait("true");
    exec_wait("   ");  // an empty command starts nothing and leaves the title alone
    EXPECT_EQ(console.titles, (std::vector<std::string>{"Tools", "Tools"}));
    command(id("console_on"));  // off again: the console stays open
    exec_wait("true");
    EXPECT_EQ(console.titles, (std::vector<std::string>{"Tools", "Tools", "Tools"}));
}

}  // namespace
}  // namespace kv
