// The desktop window under a virtual X server: the program's window opens
// with its caption and shows its frame, takes a key and a click sent through
// the X test extension, and the program ends with its return code when the
// window's close box is used. Skips only where no X server can be started.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// After gtest: X11 defines macros (None) that gtest uses as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/screen_helpers.h"
#include "support/run_process.h"

namespace {

using namespace std::chrono_literals;
using namespace kv::test::screen;
const std::string kovra = KOVRA_EXE;

// What the window manager sends when the user uses the window's close box.
void send_close(Display* d, Window window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &close);
    XSync(d, False);
}

const char kProgram[] = R"(languages en

function main "Desktop test"
function say
text said

define main
  iparam
    command_line arguments
  oparam
    return_code result
  real code
  body
    result = 3
    while
      while_cond
        true
      while_body
        wait
        code = key_vkey
        if
          if_cond
            code <> 0
          then
            said = text_add "key " (text_format code) "\n"
            say
        if
          if_cond
            mouse_l_click
          then
            said = text_add "click at " (text_format mouse_x) " " (text_format mouse_y) "\n"
            say

# Console mode hides the window while it lasts: on for the line, off again.
define say
  body
    console_on
    console_out said
    console_on
)";

TEST(DesktopWindow, OpensTakesAKeyAndAClickAndEndsWithTheReturnCodeWhenClosed) {
    VirtualScreen screen;
    if (!screen.display()) GTEST_SKIP() << "no X server could be started (Xvfb is missing?)";
    Display* d = screen.display();

    const std::string dir = kv::test::temp_dir();
    auto built = kv::test::build_source(kovra, dir, "desktop", kProgram);
    ASSERT_EQ(built.status, 0) << built.err;

    const std::string out = dir + "/desktop.out", record = dir + "/desktop.events";
    ProgramOnScreen run(screen.name(), {kovra, "run", "--record", record, dir + "/desktop.kvi"},
                        out);

    // The caption names the window; it becomes visible at the first redraw.
    const Window window = visible_window(d, "Desktop test");
    ASSERT_TRUE(window) << "no visible window captioned \"Desktop test\"";

    // The frame: a program that draws nothing shows its area black (the
    // background layer starts black), read back from the X server.
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, window, &a));
    ASSERT_GE(a.width, 32);
    ASSERT_GE(a.height, 32);
    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    for (int px : {1, a.width / 2, a.width - 2})
        for (int py : {1, a.height / 2, a.height - 2})
            EXPECT_EQ(XGetPixel(image, px, py) & 0xFFFFFF, 0u) << px << " " << py;
    XDestroyImage(image);

    // A key: the program reads its code.
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
    const KeyCode a_key = XKeysymToKeycode(d, XK_a);
    XTestFakeKeyEvent(d, a_key, True, 0);
    XTestFakeKeyEvent(d, a_key, False, 0);
    XSync(d, False);
    EXPECT_TRUE(eventually([&] { return read_all(out).find("key 65\n") != std::string::npos; }))
        << read_all(out);
    // Console mode hid the window for the line; it is shown again after it.
    ASSERT_EQ(visible_window(d, "Desktop test"), window) << "the window did not come back";

    // A click next to the bottom row of pixels: in the bottom row of tiles,
    // 0 <= mouse_y < 1 (tile units are not whole numbers).
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), a.width / 2, a.height - 2, &x, &y,
                          &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    EXPECT_TRUE(eventually([&] {
        const std::string text = read_all(out);
        const size_t at = text.find("click at ");
        if (at == std::string::npos) return false;
        const size_t line_end = text.find('\n', at);
        if (line_end == std::string::npos) return false;
        const double tile_y = std::stod(text.substr(text.rfind(' ', line_end) + 1));
        return tile_y >= 0 && tile_y < 1;
    })) << read_all(out);

    // The close box: the window manager's delete request.
    send_close(d, window);

    int status = -1;
    ASSERT_TRUE(run.ended(status)) << "the program did not end when its window was closed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);

    // The recording replays headless to the same output.
    const std::string recorded = read_all(record);
    EXPECT_NE(recorded.find("key down a\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("close\n"), std::string::npos) << recorded;
    auto replay = kv::test::run_process(kovra + " run --headless --events " + record + " " + dir +
                                        "/desktop.kvi");
    EXPECT_EQ(replay.status, 3) << replay.err;
    EXPECT_EQ(replay.out, read_all(out));
}

// A packed program copied alone into another folder still opens its window:
// it carries the desktop module and loads it from its own file, not from the
// build's folder.
TEST(DesktopWindow, PackedProgramCopiedAloneOpensItsWindowFromItsOwnModules) {
    VirtualScreen screen;
    if (!screen.display()) GTEST_SKIP() << "no X server could be started (Xvfb is missing?)";
    Display* d = screen.display();

    const std::string dir = kv::test::temp_dir(), alone = kv::test::temp_dir();
    std::string program = kProgram;
    program.replace(program.find("Desktop test"), 12, "Packed test");
    auto built = kv::test::build_source(kovra, dir, "packed", program);
    ASSERT_EQ(built.status, 0) << built.err;
    auto packed = kv::test::run_process(kovra + " pack " + dir + "/packed.kvi -o " + dir + "/game");
    ASSERT_EQ(packed.status, 0) << packed.err;
    const std::string game = alone + "/game";
    ASSERT_EQ(kv::test::run_process("cp " + dir + "/game " + game).status, 0);

    ProgramOnScreen run(screen.name(), {game});
    const Window window = visible_window(d, "Packed test");
    ASSERT_TRUE(window) << "no visible window captioned \"Packed test\"";

    // The module came from the program's own file (an anonymous copy of it),
    // and no file of the build's folder is mapped.
    const std::string maps = read_all("/proc/" + std::to_string(run.pid()) + "/maps");
    EXPECT_NE(maps.find("memfd:kovra-desktop.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("/kovra-desktop.so"), std::string::npos) << maps;

    send_close(d, window);
    int status = -1;
    ASSERT_TRUE(run.ended(status)) << "the packed program did not end when its window was closed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

// A program's status bar and main map as the window shows them: keys ask
// the program to show its status text (s), hide it (h) and put a new main
// map of the same size in place (m). Its area is white, the window's
// surround black.
const char kStatusProgram[] = R"(languages en

map field = 10 8

function main "Status test"

define main
  iparam
    command_line arguments
  oparam
    return_code result
  real code
  body
    box_fill graph_color=16777215
    while
      while_cond
        true
      while_body
        wait
        code = key_vkey
        if
          if_cond
            (code = vk_s)
          then
            statusbar "Score 10"
        if
          if_cond
            (code = vk_h)
          then
            statusbar ""
        if
          if_cond
            (code = vk_m)
          then
            field = map_new map_new_w=10 map_new_h=8
            box_fill graph_color=16777215
)";

struct WindowLook {
    int width = 0, height = 0;
    bool white_at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<size_t>(y) * width + x] == 0xFFFFFF;
    }
    std::vector<unsigned long> pixels;
};

WindowLook look_at(Display* d, Window window) {
    WindowLook look;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a)) return look;
    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return look;
    look.width = a.width;
    look.height = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            look.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return look;
}

void press(Display* d, Window window, KeySym key) {
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(d, key);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XSync(d, False);
}

TEST(DesktopWindow, AStatusBarAddsItsHeightAndANewMainMapStaysCentred) {
    VirtualScreen screen;
    if (!screen.display()) GTEST_SKIP() << "no X server could be started (Xvfb is missing?)";
    Display* d = screen.display();
    const std::string dir = kv::test::temp_dir();
    auto built = kv::test::build_source(kovra, dir, "status", kStatusProgram);
    ASSERT_EQ(built.status, 0) << built.err;
    ProgramOnScreen run(screen.name(), {kovra, "run", dir + "/status.kvi"});
    const Window window = visible_window(d, "Status test");
    ASSERT_TRUE(window) << "no visible window captioned \"Status test\"";

    // The 10 x 8 map at scale 1: 320 x 256, white to its edges.
    WindowLook look;
    auto area_whole_at_scale_1 = [&](int left) {
        look = look_at(d, window);
        return look.white_at(left, 0) && look.white_at(left + 319, 255) &&
               !look.white_at(left + 320, 128) && !look.white_at(left, 256) &&
               (left == 0 || !look.white_at(left - 1, 128));
    };
    ASSERT_TRUE(eventually([&] { return area_whole_at_scale_1(0) && look.height == 256; }))
        << look.width << " x " << look.height;

    // The status bar comes below the area: the window grows by its height.
    press(d, window, XK_s);
    EXPECT_TRUE(eventually([&] { return look_at(d, window).height > 256; }));
    EXPECT_TRUE(eventually([&] { return area_whole_at_scale_1(0) && look.width == 320; }))
        << look.width << " x " << look.height;
    const int with_bar = look.height;
    EXPECT_LT(with_bar, 256 + 64);

    // Hidden again, it gives its height back.
    press(d, window, XK_h);
    EXPECT_TRUE(eventually([&] { return area_whole_at_scale_1(0) && look.height == 256; }))
        << look.width << " x " << look.height;

    // Made wider by the user (here: another client), the window shows the
    // area centred; a new main map of the same size stays centred.
    XResizeWindow(d, window, 520, 256);
    XSync(d, False);
    EXPECT_TRUE(eventually([&] { return area_whole_at_scale_1(100) && look.width == 520; }))
        << look.width << " x " << look.height;
    press(d, window, XK_m);
    // The program takes the key within a tick and redraws within four.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(eventually([&] { return area_whole_at_scale_1(100) && look.width == 520; }))
        << look.width << " x " << look.height;
    EXPECT_FALSE(look.white_at(50, 128));

    // Maximised (what a window manager does: the state on the window, then
    // the size), the window keeps its size when the bar comes and goes.
    Atom states[] = {XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                     XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
    XResizeWindow(d, window, 520, 300);
    XSync(d, False);
    EXPECT_TRUE(eventually([&] { return look_at(d, window).height == 300; }));
    for (KeySym key : {XK_s, XK_h}) {
        press(d, window, key);
        std::this_thread::sleep_for(500ms);
        look = look_at(d, window);
        EXPECT_EQ(look.width, 520);
        EXPECT_EQ(look.height, 300);
    }

    send_close(d, window);
    int status = -1;
    EXPECT_TRUE(run.ended(status));
}

}  // namespace
