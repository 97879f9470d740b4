// The desktop's key table: the runtime's codes for what GDK reports (key
// values are the X key symbols).
#include "platform/desktop/gdk_keys.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(GdkKeys, EveryKindOfKeyGetsItsCode) {
    struct Case {
        uint32_t keyval, base;
        int code;
        bool altgr;
    } cases[] = {
        {0xffe1, 0xffe1, 16, false},         // left Shift
        {0xffe2, 0xffe2, 161, false},        // right Shift
        {0xffe3, 0xffe3, 17, false},         // left Ctrl
        {0xffe4, 0xffe4, 163, false},        // right Ctrl
        {0xffe9, 0xffe9, 18, false},         // left Alt
        {0xffea, 0xffea, 165, false},        // right Alt where it is Alt
        {0xfe03, 0xfe03, 165, true},         // AltGr: right Alt, reported with Ctrl
        {0xffeb, 0xffeb, 91, false},         // left Windows key
        {0xffec, 0xffec, 92, false},         // right Windows key
        {0xff8d, 0xff8d, 173, false},        // the keypad's Enter
        {0xffb1, 0xff9c, 97, false},         // keypad 1 with Num Lock on
        {0xff9c, 0xff9c, 97, false},         // keypad 1 with Num Lock off (End)
        {0xff9d, 0xff9d, 101, false},        // keypad 5 with Num Lock off
        {0xff9f, 0xff9f, 110, false},        // keypad decimal point with Num Lock off
        {0xffae, 0xff9f, 110, false},        // keypad decimal point with Num Lock on
        {0xff57, 0xff57, 35, false},         // End of the navigation block
        {0xff13, 0xff13, 19, false},         // Pause
        {0xffc9, 0xffc9, 123, false},        // F12
        {0x41, 0x61, 65, false},             // A with Shift
        {0x40, 0x71, 81, false},             // AltGr+Q gives @ on the Q key
        {0x6ca, 0x71, 81, false},            // a Cyrillic letter on the Q key
        {0x21, 0x31, 49, false},             // ! on the 1 key
        {0x2d, 0x2d, 189, false},            // minus
        {0x1008ff11, 0x1008ff11, 0, false},  // a media key: none
    };
    for (const Case& c : cases) {
        const KeyTranslation t = translate_gdk_key(c.keyval, c.base);
        EXPECT_EQ(code_of(t.key), c.code) << std::hex << c.keyval;
        EXPECT_EQ(t.altgr, c.altgr) << std::hex << c.keyval;
    }
}

}  // namespace
}  // namespace kv
