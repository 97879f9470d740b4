#pragma once
// What the desktop tests share: a virtual X server with a connection to it
// (and an X error handler that fails a request, never the test program), a
// program started on its screen, and waits for windows to show.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/virtual_screen.h"

namespace kv::test::screen {

using namespace std::chrono_literals;

inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms))
        if (done()) return true;
    return done();
}

// An error of a request (a window read while it is being resized) fails that
// request only; Xlib's own handler would end the whole test program.
inline int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// A virtual X server of the test's own, and a connection to it.
class VirtualScreen {
  public:
    VirtualScreen() {
        XSetErrorHandler(ignore_x_error);
        // A server that has just written its number may still refuse a first
        // connection on a busy machine.
        for (int i = 0; i < 10 && !display_ && !server_.name().empty(); ++i) {
            display_ = XOpenDisplay(server_.name().c_str());
            if (!display_) std::this_thread::sleep_for(50ms);
        }
    }
    ~VirtualScreen() {
        if (display_) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }
    const std::string& name() const { return server_.name(); }

  private:
    kv::test::VirtualScreen server_;
    Display* display_ = nullptr;
};

inline Window find_named(Display* d, Window w, const std::string& name) {
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        const bool same = name == title;
        XFree(title);
        if (same) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = find_named(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

inline std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program started on the test's screen (its standard output into a file
// when one is named); a test that stops early ends it.
class ProgramOnScreen {
  public:
    ProgramOnScreen(const std::string& display, const std::vector<std::string>& args,
                    const std::string& out = "") {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that dies
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            if (!out.empty()) freopen(out.c_str(), "w", stdout);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~ProgramOnScreen() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // True when the program ended in time; its wait status is then in `status`.
    bool ended(int& status) {
        const pid_t pid = pid_;
        if (!eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) return false;
        pid_ = 0;
        return true;
    }

  private:
    pid_t pid_ = 0;
};

// The window with this caption once it is visible; 0 when none shows in time.
inline Window visible_window(Display* d, const std::string& caption) {
    Window window = 0;
    eventually([&] {
        window = find_named(d, DefaultRootWindow(d), caption);
        XWindowAttributes a;
        return window && XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable;
    });
    return window;
}

}  // namespace kv::test::screen
