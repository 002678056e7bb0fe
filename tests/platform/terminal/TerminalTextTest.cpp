#include "platform/terminal/TerminalText.h"

#include <gtest/gtest.h>

namespace {

using terminal::Printable;
using terminal::ShownText;

struct Case {
    std::string in;
    std::string out;
};

class PrintableText : public ::testing::TestWithParam<Case> {};

TEST_P(PrintableText, EscapesWhatATerminalWouldObey) { EXPECT_EQ(Printable(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Table, PrintableText, ::testing::Values(
    Case{"RIVO,RV-7320,SIM1,1.05", "RIVO,RV-7320,SIM1,1.05"},
    Case{"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},               // clear screen, cursor home
    Case{"a\tb\rc\nd", "a\\x09b\\x0dc\\x0ad"},
    Case{std::string("a\0b", 3), "a\\x00b"},
    Case{"\x7f", "\\x7f"},
    Case{"C:\\x1b", "C:\\\\x1b"},                             // a real backslash stays unambiguous
    Case{"10 \xc2\xb5V \xce\xa9", "10 \xc2\xb5V \xce\xa9"},    // µ and Ω pass
    Case{"\xc2\x9b" "2J", "\\xc2\\x9b2J"},                    // C1 CSI written as UTF-8
    Case{"\x9b" "2J", "\\x9b2J"},                             // a lone C1 byte
    Case{"\xfe\xff", "\\xfe\\xff"},                           // not UTF-8
    Case{"\xc0\xaf", "\\xc0\\xaf"},                           // overlong form
    Case{"\xed\xa0\x80", "\\xed\\xa0\\x80"},                  // surrogate
    Case{"\xe2\x82", "\\xe2\\x82"}));                         // cut sequence

TEST(ShownText, ALongTextIsCutWithANoteAndNeverInsideACharacter) {
    const std::string date(1 << 20, '\x1b');  // a planted 1 MB start date of escapes
    std::string escapes;
    for (int i = 0; i < 10; ++i) escapes += "\\x1b";
    EXPECT_EQ(ShownText(date, 10), escapes + "... (1048576 bytes, cut)");
    EXPECT_EQ(ShownText("ab\xc2\xb5" "cd", 3), "ab... (6 bytes, cut)");  // µ is not split
    EXPECT_EQ(ShownText("short", 10), "short");
}

} // namespace
