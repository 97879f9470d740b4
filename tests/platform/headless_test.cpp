#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_script.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_joysticks.h"

using namespace kv;

namespace {

// Takes messages until none is pending (not waiting) and names their kinds.
std::string drain(MessageQueue& q) {
    std::string kinds;
    Message m;
    // Must not wait: with a timer running, every wait moves time on to another tick and the loop
    // would never end.
    while (q.next(m, false))
        kinds += is<TimerMessage>(m) ? "T" : is<QuitMessage>(m) ? "Q" : "?";
    return kinds;
}

TEST(HeadlessTime, WaitingAdvancesVirtualTimeOneTickAtATime) {
    HeadlessOptions options;
    HeadlessClock clock(options);
    HeadlessMessages queue(clock, options);
    queue.start_timer(55);
    EXPECT_EQ(drain(queue), "");  // no time has passed
    Message m;
    // Each wait moves the clock exactly to the next tick, 55, 110 and so on up to 990 ms, and
    // delivers one message.
    for (int i = 1; i <= 18; ++i) {
        ASSERT_TRUE(queue.next(m, true));
        EXPECT_TRUE(is<TimerMessage>(m));
        EXPECT_EQ(clock.now_ms(), uint64_t(55 * i));
    }
    EXPECT_EQ(queue.ticks(), 18u);
}

TEST(HeadlessTime, WorkWithoutWaitingAlsoBringsTicks) {
    HeadlessOptions options;
    // One unit of work is one microsecond, so a tick of 55 ms takes 55000 units: 54999 bring
    // nothing and one more completes it.
    options.work_unit_us = 1;
    HeadlessClock clock(options);
    HeadlessMessages queue(clock, options);
    queue.start_timer(55);
    clock.account_work(54999);
    EXPECT_EQ(drain(queue), "");
    clock.account_work(1);
    EXPECT_EQ(drain(queue), "T");
    // A long stretch of work is caught up one tick per look, so that every
    // tick is delivered, none lost.
    clock.account_work(55000 * 3);
    EXPECT_EQ(drain(queue), "TTT");
}

TEST(HeadlessTime, MaxTicksPostsQuitAndScriptedEventsArriveAtTheirTick) {
    HeadlessOptions options;
    options.max_ticks = 3;
    options.events = *parse_event_script("0 quit\n2 quit\n");
    HeadlessClock clock(options);
    HeadlessMessages queue(clock, options);
    queue.start_timer(55);
    std::string seen;
    Message m;
    for (int i = 0; i < 6 && queue.next(m, true); ++i)
        seen += is<TimerMessage>(m) ? "T" : "Q";
    // The quit of tick 0 comes before any timer message. Then follow ticks 1 and 2, the scripted
    // quit of tick 2, tick 3, and the quit posted because max_ticks is 3. A quit does not stop the
    // queue.
    EXPECT_EQ(seen, "QTTQTQ");
}

TEST(HeadlessTime, WithoutATimerNothingArrives) {
    HeadlessOptions options;
    HeadlessClock clock(options);
    HeadlessMessages queue(clock, options);
    Message m;
    // With no timer and no event nothing could ever move time on, so even a waiting call returns
    // false instead of blocking. A posted quit needs no timer.
    EXPECT_FALSE(queue.next(m, true));
    queue.post_quit();
    ASSERT_TRUE(queue.next(m, true));
    EXPECT_TRUE(is<QuitMessage>(m));
}

TEST(EventScript, ParsesTicksAndReportsTheFirstBadLine) {
    Result<std::vector<ScriptedEvent>> ok =
        parse_event_script("# a comment\n\n  40 quit\r\n5 quit\n");
    ASSERT_TRUE(ok) << ok.error();
    ASSERT_EQ(ok->size(), 2u);
    EXPECT_EQ((*ok)[0].tick, 5u);  // sorted by tick
    EXPECT_EQ((*ok)[1].tick, 40u);

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"x quit", "1: expected a tick number, found 'x'"},
        {"-1 quit", "1: expected a tick number, found '-1'"},
        {"1 quit\n12", "2: expected an event after the tick"},
        {"3 jump",
         "1: unknown event 'jump' (known: quit, close, key, char, charcode, mouse, joystick, answer)"},
        {"3 key down", "1: unknown key ''"},
        {"3 key down f13", "1: unknown key 'f13'"},
        {"3 key down 256", "1: unknown key '256'"},
        {"3 key down 0", "1: unknown key '0'"},
        {"3 key down digit10", "1: unknown key 'digit10'"},
        // What a bad line quotes shows its bytes, never control bytes.
        {"3 jump\x1b[2J", "1: unknown event 'jump\\x1b[2J'"},
        {"x\a\\ quit", "1: expected a tick number, found 'x\\x07\\\\'"},
        {"3 key down \xc3\xa9\x9b", "1: unknown key '\\xc3\\xa9\\x9b'"},
        {"3 quit \r\x7f", "1: unexpected '\\x7f' after quit"},
        {"3 key press a", "1: key needs down or up"},
        {"3 char", "1: char needs a text"},
        {"3 charcode 0", "1: charcode needs a character code"},
        {"3 mouse press middle 1 2", "1: mouse press needs left or right"},
        {"3 mouse move 1", "1: mouse move needs X and Y pixels"},
        {"3 mouse move 1 2 3", "1: unexpected '3' after mouse"},
        {"3 quit now", "1: unexpected 'now' after quit"},
        {"99999999999999999999999 quit", "1: expected a tick number"},
    };
    for (const Case& c : cases) {
        const Result<std::vector<ScriptedEvent>> bad = parse_event_script(c.text);
        EXPECT_FALSE(bad) << c.text;
        EXPECT_EQ(bad.error().substr(0, std::string(c.error).size()), c.error) << c.text;
    }
}

TEST(EventScript, JoystickLinesSetWhatTheHeadlessJoysticksAnswerFromTheirTick) {
    HeadlessOptions options;
    Result<std::vector<ScriptedEvent>> script = parse_event_script(
        "2 joystick 1 0 65535 32767 9\n"
        "4 joystick 1 none\n"
        "4 key down a\n"
        "5 joystick 3 1 2 3 15\n"
        "5 joystick 3 4 5 6 0\n");
    ASSERT_TRUE(script) << script.error();
    options.events = *script;
    HeadlessClock clock(options);
    HeadlessMessages queue(clock, options);
    ScriptedJoysticks joysticks(queue, options.events);
    queue.start_timer(55);
    // What each joystick answers, "-" for missing.
    auto answers = [&] {
        std::string all;
        for (int n = 0; n < 4; ++n) {
            const std::optional<JoystickReading> r = joysticks.read(n);
            if (!r) {
                all += "- ";
                continue;
            }
            for (const JoystickAxis& a : r->axes) {
                EXPECT_EQ(a.minimum, 0);
                EXPECT_EQ(a.maximum, 65535);
                all += std::to_string(a.position) + ",";
            }
            all += std::to_string(r->buttons) + " ";
        }
        return all;
    };
    // After each tick's messages are taken.
    std::vector<std::string> seen{answers()};
    std::string messages;
    Message m;
    while (queue.ticks() < 6 && queue.next(m, true)) {
        messages += is<TimerMessage>(m) ? "T" : is<KeyMessage>(m) ? "K" : "?";
        if (!queue.next(m, false)) {
            seen.push_back(answers());
            continue;
        }
        messages += is<TimerMessage>(m) ? "T" : is<KeyMessage>(m) ? "K" : "?";
        seen.push_back(answers());
    }
    const std::vector<std::string> expected = {
        "- - - - ",  // tick 0: no line yet
        "- - - - ",
        "- 0,65535,32767,9 - - ",
        "- 0,65535,32767,9 - - ",
        "- - - - ",        // unplugged
        "- - - 4,5,6,0 ",  // the last line of a tick holds
        "- - - 4,5,6,0 ",
    };
    EXPECT_EQ(seen, expected);
    // Joystick lines are no messages: only the key arrives.
    EXPECT_EQ(messages, "TTTTKTT");
    EXPECT_EQ(joysticks.read(4), std::nullopt);
    EXPECT_EQ(joysticks.read(-1), std::nullopt);

    // Written as a recording writes them, lines read back as they were.
    EXPECT_EQ(joystick_event_line(7, 2, std::nullopt), "7 joystick 2 none");
    JoystickReading r;
    r.axes = {JoystickAxis{0, 65535, 1}, JoystickAxis{0, 65535, 65535}, JoystickAxis{0, 1, 0}};
    r.buttons = 12;
    EXPECT_EQ(joystick_event_line(8, 0, r), "8 joystick 0 1 65535 32767 12");  // no z: centred

    const char* bad[] = {
        "1 joystick", "1 joystick 4 0 0 0 0", "1 joystick -1 none", "1 joystick 0",
        "1 joystick 0 1 2", "1 joystick 0 1 2 3", "1 joystick 0 65536 0 0 0",
        "1 joystick 0 0 0 0 16", "1 joystick 0 0 0 -1 0", "1 joystick 0 none 5",
        "1 joystick 0 0 0 0 0 0", "1 joystick 0 x 0 0 0",
    };
    for (const char* line : bad) {
        const Result<std::vector<ScriptedEvent>> refused = parse_event_script(line);
        EXPECT_FALSE(refused) << line;
        if (!refused) {
            EXPECT_NE(refused.error().find("joystick"), std::string::npos) << refused.error();
        }
    }
}

}  // namespace

TEST(HeadlessTime, TheWallClockStartsAtTheStartTimeAndSettingItMovesOnlyThisClock) {
    HeadlessOptions options;
    options.start_unix_ms = int64_t{1766068200} * 1000;  // any fixed moment
    HeadlessClock clock(options);
    HeadlessMessages queue(clock, options);
    queue.start_timer(55);
    auto same = [](const LocalTime& a, const LocalTime& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
               a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
    };
    // Both sides are converted to local time on the same machine, so the test does not depend on
    // its time zone.
    EXPECT_TRUE(same(clock.local_time(), local_time_of(*options.start_unix_ms)));
    Message m;
    for (int i = 0; i < 20; ++i)
        queue.next(m, true);
    // Twenty waits of 55 ms make 1100 ms.
    EXPECT_TRUE(same(clock.local_time(), local_time_of(*options.start_unix_ms + 1100)));

    // 1 January 2000, 00:00:00 UTC, as a file time.
    const FileTime y2k = (uint64_t{946684800} + 11644473600u) * 10000000u;
    ASSERT_TRUE(clock.set_wall_clock(y2k));
    EXPECT_TRUE(same(clock.local_time(), local_time_of(int64_t{946684800} * 1000)));
    queue.next(m, true);
    EXPECT_TRUE(same(clock.local_time(), local_time_of(int64_t{946684800} * 1000 + 55)));
    // Twenty waits before the wall clock was set and one after it. Ticks depend on this clock, so
    // setting the date neither delays nor repeats them.
    EXPECT_EQ(clock.now_ms(), 21u * 55);  // the monotonic clock does not jump
}

TEST(EventScript, InputEventsReadBackAsTheyAreWrittenAndCarryTheHeldState) {
    const std::string lines =
        "0 key down rshift\n"
        "0 key down a\n"
        "1 key up rshift\n"
        "1 key down 173\n"
        "2 key down f12\n"
        "2 key up 5\n"
        "3 char \xC3\xA9x\n"  // two characters: e acute and x
        "3 charcode 13\n"
        "4 mouse press left 10 20\n"
        "4 mouse move 11 21\n"
        "5 mouse release left 0 479\n"
        "5 mouse dclick right 3 4\n"
        "6 close\n"
        "7 quit\n";
    const Result<std::vector<ScriptedEvent>> parsed = parse_event_script(lines);
    ASSERT_TRUE(parsed) << parsed.error();
    const std::vector<ScriptedEvent>& events = *parsed;
    std::string written;
    for (const ScriptedEvent& e : events) {
        // A char line is one event; a recording writes one line a character.
        for (size_t at = 0; at < e.chars.size();)
            written += event_line(e.tick, CharMessage{next_scripted_char(e.chars, at)}) + "\n";
        if (e.chars.empty()) written += event_line(e.tick, e.message) + "\n";
    }
    EXPECT_EQ(written,
              "0 key down rshift\n0 key down a\n1 key up rshift\n1 key down 173\n"
              "2 key down f12\n2 key up 5\n3 char \xC3\xA9\n3 char x\n3 charcode 13\n"
              "4 mouse press left 10 20\n4 mouse move 11 21\n5 mouse release left 0 479\n"
              "5 mouse dclick right 3 4\n6 close\n7 quit\n");

    const auto& a = std::get<KeyMessage>(events[1].message);
    EXPECT_EQ(a.key, Key::a);
    EXPECT_TRUE(a.held.shift);  // right Shift is down
    const auto& keypad_enter = std::get<KeyMessage>(events[3].message);
    EXPECT_EQ(code_of(keypad_enter.key), 173);
    EXPECT_FALSE(keypad_enter.held.shift);
    const auto& drag = std::get<MouseMessage>(events[9].message);
    EXPECT_TRUE(drag.left_held);
    const auto& up = std::get<MouseMessage>(events[10].message);
    EXPECT_FALSE(up.left_held);
}

// A bare number is a key code, 1 ... 9 too; the digit keys go by name, and
// are written by name, so a recording replays the same keys.
TEST(EventScript, NumbersAreKeyCodesAndDigitKeysHaveNames) {
    const Result<std::vector<ScriptedEvent>> parsed = parse_event_script(
        "1 key down 5\n1 key down 9\n1 key down 57\n1 key down digit5\n1 key down digit0\n");
    ASSERT_TRUE(parsed) << parsed.error();
    const int expected[] = {5, 9, 57, 53, 48};
    ASSERT_EQ(parsed->size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(code_of(std::get<KeyMessage>((*parsed)[i].message).key), expected[i]) << i;
    EXPECT_EQ(event_line(1, KeyMessage{digit(5), true, {}}), "1 key down digit5");
    EXPECT_EQ(event_line(1, KeyMessage{key_of_code(5), true, {}}), "1 key down 5");
}

// A char line keeps its text as one event, whatever its length (a character
// a message would take some forty bytes), and its characters arrive one
// message each, in order, between the events around it; a bad UTF-8
// sequence is the replacement character.
TEST(EventScript, ACharLineIsOneEventWhoseCharactersArriveOneByOne) {
    const std::string many(1000000, 'x');
    Result<std::vector<ScriptedEvent>> big = parse_event_script("1 char " + many + "\n");
    ASSERT_TRUE(big);
    ASSERT_EQ(big->size(), 1u);
    EXPECT_EQ((*big)[0].chars.size(), many.size());

    HeadlessOptions options;
    options.events = *parse_event_script(
        "1 key down a\n1 char \xC3\xA9\xFF z\n1 key up a\n2 char q\n2 quit\n");
    HeadlessClock clock(options);
    HeadlessMessages queue(clock, options);
    queue.start_timer(55);
    std::u32string chars;
    std::string kinds;
    Message m;
    while (queue.next(m, true) && !is<QuitMessage>(m)) {
        if (const auto* c = std::get_if<CharMessage>(&m)) {
            chars += c->code;
            kinds += "c";
        } else {
            kinds += is<TimerMessage>(m) ? "T" : is<KeyMessage>(m) ? "k" : "?";
        }
        EXPECT_EQ(queue.timer_pending(), false);
    }
    EXPECT_EQ(kinds, "Tkcccck" "Tc");
    EXPECT_EQ(chars, U"\u00e9\ufffd zq");
}

// Filling around a rectangle touches exactly the pixels outside it, for
// rectangles inside, across the edges, outside and empty.
TEST(HeadlessWindowFill, FillsExactlyThePixelsOutsideTheRectangle) {
    struct Rect {
        int32_t x, y, width, height;
    } cases[] = {{0, 0, 7, 5}, {2, 1, 3, 2}, {-2, -1, 4, 3}, {5, 3, 9, 9},     {8, 0, 2, 5},
                 {0, 6, 7, 2}, {3, 2, 0, 2}, {3, 2, 2, 0},   {-9, -9, 30, 30}, {6, 4, 1, 1}};
    for (const Rect& r : cases) {
        kv::HeadlessWindow display;
        display.resize_client({7, 5});
        display.fill_outside(r.x, r.y, r.width, r.height, 9);
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t col = 0; col < 7; ++col) {
                const bool inside =
                    col >= r.x && col < r.x + r.width && row >= r.y && row < r.y + r.height;
                EXPECT_EQ(display.frame()[size_t(row) * 7 + size_t(col)], inside ? 0 : 9)
                    << r.x << "," << r.y << " " << r.width << "x" << r.height << " at " << col
                    << "," << row;
            }
    }
}

namespace {

// The shared parts of a backend: a sandbox that cannot be set up leaves no
// backend to run (and says which folder and why); one that can starts no
// program, and the window is the backend's own.
TEST(HostAssembly, ASandboxThatCannotBeSetUpGivesNoBackendAndASetUpOneStartsNothing) {
    HeadlessBackendOptions options;
    options.shared.sandbox = "/no/such/sandbox/folder";
    const Result<std::unique_ptr<HeadlessBackend>> failed = make_headless_backend(options);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind("/no/such/sandbox/folder: ", 0), 0u) << failed.error();

    // Setting a sandbox up makes it the current directory: the test's own
    // is put back.
    const std::filesystem::path here = std::filesystem::current_path();
    options.shared.sandbox = "/tmp";
    Result<std::unique_ptr<HeadlessBackend>> made = make_headless_backend(options);
    std::filesystem::current_path(here);
    ASSERT_TRUE(made) << made.error();
    HeadlessBackend* boxed = made->get();
    EXPECT_FALSE(boxed->host().programs.run({"/bin/true"}, true).started);
    EXPECT_EQ(&boxed->host().window, &boxed->window());

    HeadlessBackend open;
    EXPECT_TRUE(open.host().programs.run({"/bin/true"}, true).started);
}

// A window that cannot be made (its module could not be loaded) says why
// when it is to be made.
TEST(HostAssembly, ARefusedWindowFailsItsCreationWithTheReason) {
    HeadlessWindow refused("the window module is missing");
    const Result<void> made = refused.create({64, 32}, "Caption", false);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "the window module is missing");
    HeadlessWindow window;
    EXPECT_TRUE(window.create({64, 32}, "Caption", false));
    EXPECT_EQ(window.caption(), "Caption");
}

}  // namespace
