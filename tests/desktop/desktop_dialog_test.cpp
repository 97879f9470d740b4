// A message box on the desktop under a virtual X server: it shows as a GTK
// dialog over the program's window, Enter presses its default button (the
// second, No), the program gets 7, and the timer ticked on while the box
// was open. The recording replays headless to the same result. Skips only
// where no X server can be started.
#include <gtest/gtest.h>

// After gtest: X11 defines macros (None) that gtest uses as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/screen_helpers.h"
#include "support/run_process.h"

namespace {

using namespace std::chrono_literals;
using namespace kv::test::screen;
const std::string kovra = KOVRA_EXE;

const char kProgram[] = R"(languages en

function main "Dialog test"

define main
  iparam
    command_line arguments
  oparam
    return_code result
  body
    result = dialog_box capt="Question" text="Go on?" icon=2 buttons=4 default=2
    console_on
    console_out (text_add "answer " (text_format result) "\n")
    console_on
    while
      while_cond
        true
      while_body
        wait
)";

// The first number of the line of `text` that holds `what`; -1 when none does.
long tick_of(const std::string& text, const std::string& what) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(what) != std::string::npos) return std::stol(line);
    return -1;
}

TEST(DesktopDialog, AMessageBoxIsAnsweredWhileTheTimerTicksOn) {
    VirtualScreen screen;
    if (!screen.display()) GTEST_SKIP() << "no X server could be started (Xvfb is missing?)";
    Display* d = screen.display();

    const std::string dir = kv::test::temp_dir();
    auto built = kv::test::build_source(kovra, dir, "dialog", kProgram);
    ASSERT_EQ(built.status, 0) << built.err;

    const std::string out = dir + "/dialog.out", record = dir + "/dialog.events";
    ProgramOnScreen run(screen.name(), {kovra, "run", "--record", record, dir + "/dialog.kvi"},
                        out);
    const Window box = visible_window(d, "Question");
    ASSERT_TRUE(box) << "no visible dialog titled \"Question\"";
    // A second with the box open: about 16 ticks of 60 ms.
    std::this_thread::sleep_for(1s);
    XSetInputFocus(d, box, RevertToParent, CurrentTime);
    XSync(d, False);
    const KeyCode enter = XKeysymToKeycode(d, XK_Return);
    XTestFakeKeyEvent(d, enter, True, 0);
    XTestFakeKeyEvent(d, enter, False, 0);
    XSync(d, False);
    ASSERT_TRUE(eventually([&] { return read_all(out).find("answer 7\n") != std::string::npos; }))
        << read_all(out);

    const Window window = visible_window(d, "Dialog test");
    ASSERT_TRUE(window);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &close);
    XSync(d, False);
    int status = -1;
    ASSERT_TRUE(run.ended(status)) << "the program did not end when its window was closed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);

    // The answer is recorded at the tick the box opened; the ticks went on
    // while it was open, so the close comes many ticks later.
    const std::string recorded = read_all(record);
    const long answered = tick_of(recorded, "answer no"), closed = tick_of(recorded, " close");
    ASSERT_GE(answered, 0) << recorded;
    EXPECT_GE(closed, answered + 10) << recorded;
    auto replay = kv::test::run_process(kovra + " run --headless --events " + record + " " + dir +
                                        "/dialog.kvi");
    EXPECT_EQ(replay.status, 7) << replay.err;
    EXPECT_EQ(replay.out, "answer 7\n");
    EXPECT_EQ(replay.err, "");
}

// The text dialog takes what is typed into its edit; the save dialog opens
// in the folder of the proposed name, and Enter keeps that name: the program
// gets the drive path of the file. The open dialog selects the proposed file
// (its mask's letter case does not matter), and Enter takes it.
const char kFormProgram[] = R"(languages en

function main "Form test"

define main
  iparam
    command_line arguments
  oparam
    return_code result
  text name
  text file
  body
    name = dialog_text dialog_box_capt="Name" line1="Who?" edit=""
    file = dialog_save dialog_box_capt="Keep" dialog_file_files="Texts" dialog_file_ext="*.txt" dialog_file_name=(command_par 1)
    console_on
    console_out (text_add name "|" file "\n")
    console_on
    file = dialog_open dialog_box_capt="Take" dialog_file_files="Texts" dialog_file_ext="*.TXT" dialog_file_name=(command_par 2)
    console_on
    console_out (text_add "open|" file "\n")
)";

TEST(DesktopDialog, TheTextSaveAndOpenDialogsGiveWhatWasTypedAndTheChosenFiles) {
    VirtualScreen screen;
    if (!screen.display()) GTEST_SKIP() << "no X server could be started (Xvfb is missing?)";
    Display* d = screen.display();

    const std::string dir = kv::test::temp_dir();
    auto built = kv::test::build_source(kovra, dir, "form", kFormProgram);
    ASSERT_EQ(built.status, 0) << built.err;
    std::string windows_dir = dir;  // C: is the root
    for (char& c : windows_dir)
        if (c == '/') c = '\\';
    const std::string out = dir + "/form.out";
    { std::ofstream(dir + "/present.txt") << "here\n"; }
    // The file chooser keeps its settings; here in memory, not in the
    // user's settings (which need a session bus the test has not).
    setenv("GSETTINGS_BACKEND", "memory", 1);
    ProgramOnScreen run(screen.name(),
                        {kovra, "run", dir + "/form.kvi", "C:" + windows_dir + "\\kept.txt",
                         "C:" + windows_dir + "\\present.txt"},
                        out);
    auto type = [&](Window w, const std::vector<KeySym>& keys) {
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        XSync(d, False);
        for (const KeySym k : keys) {
            const KeyCode code = XKeysymToKeycode(d, k);
            XTestFakeKeyEvent(d, code, True, 0);
            XTestFakeKeyEvent(d, code, False, 0);
        }
        XSync(d, False);
    };
    const Window name = visible_window(d, "Name");
    ASSERT_TRUE(name) << "no visible dialog titled \"Name\"";
    std::this_thread::sleep_for(300ms);
    type(name, {XK_a, XK_d, XK_a, XK_Return});
    const Window keep = visible_window(d, "Keep");
    ASSERT_TRUE(keep) << "no visible dialog titled \"Keep\"";
    std::this_thread::sleep_for(500ms);
    type(keep, {XK_Return});
    EXPECT_TRUE(eventually([&] {
        return read_all(out) == "ada|C:" + windows_dir + "\\kept.txt\n";
    })) << read_all(out);
    const Window take = visible_window(d, "Take");
    ASSERT_TRUE(take) << "no visible dialog titled \"Take\"";
    std::this_thread::sleep_for(500ms);
    type(take, {XK_Return});
    EXPECT_TRUE(eventually([&] {
        return read_all(out) == "ada|C:" + windows_dir + "\\kept.txt\nopen|C:" + windows_dir +
                                    "\\present.txt\n";
    })) << read_all(out);
}

}  // namespace
