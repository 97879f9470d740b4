// examples/serial_echo.kvs on a pseudo-terminal: the test is the peer at the
// other end of the line, kovra runs the example headless as a user would.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "support/pty_pair.h"
#include "support/run_process.h"

namespace kv {
namespace {

using test::run_process;
using test::shell_quote;

const std::string kEcho = std::string(KOVRA_SOURCE_DIR) + "/examples/serial_echo.kvs";

TEST(SerialEchoExample, SendsBackWhatArrivesUntilCtrlD) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto run = std::async(std::launch::async, [&] {
        // The port by its COM name, through the setting that maps it.
        return run_process("KOVRA_COM7=" + shell_quote(pty.slave()) + " " +
                           std::string(KOVRA_EXE) + " run --headless " + shell_quote(kEcho) +
                           " com7");
    });
    // The example's last change of the line (9600 baud) drops what waits on
    // it; bytes sent after it are its to echo.
    bool ready = false;
    for (int waited = 0; waited < 10000 && !ready; waited += 10) {
        const termios t = pty.slave_settings();
        ready = !(t.c_lflag & ICANON) && cfgetospeed(&t) == B9600;
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ready) << "the example did not set up the line";
    const std::string sent = std::string("hello, line\r\n\xFF\x01", 15);
    pty.send(sent);
    EXPECT_EQ(pty.receive(sent.size()), sent);
    pty.send("\x04");
    const test::ProcessResult r = run.get();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "echoed 15 bytes\n");
    EXPECT_EQ(r.status, 0);
}

TEST(SerialEchoExample, OpensNoDeviceInASandbox) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const std::string box = test::temp_dir();
    const test::ProcessResult r =
        run_process(std::string(KOVRA_EXE) + " run --headless --sandbox " + shell_quote(box) +
                    " " + shell_quote(kEcho) + " " + shell_quote(pty.slave()));
    EXPECT_EQ(r.out, "cannot open " + pty.slave() + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(pty.slave_settings().c_lflag & ICANON) << "the line was touched";
}

}  // namespace
}  // namespace kv
