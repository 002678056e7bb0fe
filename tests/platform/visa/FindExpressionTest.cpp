/*
 * Checks the resource-search expression compiler against a table of expressions and names, then
 * checks that matching stays fast on nested loops and that malformed or overly deep expressions
 * are refused. Each table row is compiled with FindExpression::compile, which must yield a value,
 * and the compiled expression's matches result must equal the row's expected flag. The rows pin
 * down the grammar as tested: '?' is any one character, '*' and '+' repeat what precedes them,
 * brackets hold lists, '|' and parentheses give alternatives, a backslash escapes, letters compare
 * without case and the whole name must match.
 */
#include "platform/visa/FindExpression.h"

#include <gtest/gtest.h>

namespace {

using visa::FindExpression;

// One table row: an expression that must compile, a name, and whether the compiled expression must
// select that name.
struct FindCase {
    const char* expression;
    const char* name;
    bool matches;
};

class FindExpressionCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindExpressionCases, SelectsWhatTheVisaGrammarSelects) {
    const auto& c = GetParam();
    auto expr = FindExpression::compile(c.expression);
    // ASSERT rather than EXPECT, because the next line dereferences the optional; a row whose
    // expression fails to compile ends here.
    ASSERT_TRUE(expr.has_value()) << c.expression;
    EXPECT_EQ(expr->matches(c.name), c.matches) << c.expression << " vs " << c.name;
}

// USB[0-9] takes exactly one board digit, so USB12 is not selected, and the match covers the whole
// name, so a name ending in RAW fails where INSTR is required.
INSTANTIATE_TEST_SUITE_P(Searches, FindExpressionCases, ::testing::Values(
    // the discovery searches of the programs
    FindCase{"USB[0-9]::?*INSTR", "USB0::0x5256::0x7320::SIM20001::INSTR", true},
    FindCase{"USB[0-9]::?*INSTR", "USB12::0x5256::0x7320::SN::INSTR", false},  // one board digit
    FindCase{"USB[0-9]::?*INSTR", "USB0::0x5256::0x7320::SN::RAW", false},
    FindCase{"USB[0-9]::?*INSTR", "GPIB0::7::INSTR", false},
    FindCase{"GPIB[0-9]?*INSTR", "GPIB0::7::INSTR", true},
    FindCase{"GPIB[0-9]?*INSTR", "GPIB1::22::INSTR", true},
    FindCase{"GPIB[0-9]?*INSTR", "GPIB0::INTFC", false},
    FindCase{"GPIB?*", "GPIB0::INTFC", true},
    FindCase{"GPIB?*", "GPIB0::7::INSTR", true},
    FindCase{"GPIB?*", "USB0::1::2::3::INSTR", false},
    FindCase{"GPIB?*INSTR", "GPIB3::9::INSTR", true},
    FindCase{"GPIB0?*INSTR", "GPIB3::9::INSTR", false},
    FindCase{"TCPIP?*", "TCPIP0::192.168.0.9::5025::SOCKET", true},
    FindCase{"TCPIP?*SOCKET", "TCPIP0::192.168.0.9::5025::SOCKET", true},
    FindCase{"TCPIP?*SOCKET", "TCPIP0::192.168.0.9::inst0::INSTR", false},
    FindCase{"USB?*INSTR", "USB0::0x5256::0x7310::A::INSTR", true},
    FindCase{"USB0?*INSTR", "USB0::0x5256::0x7310::A::INSTR", true},
    FindCase{"USB0?*INSTR", "USB1::0x5256::0x7310::A::INSTR", false},
    // grammar details
    FindCase{"?*::INSTR", "TCPIP0::host::5025::SOCKET", false},
    FindCase{"?*INSTR", "usb0::0x1::0x2::s::instr", true},          // case-insensitive
    FindCase{"GPIB0::7::INSTR", "GPIB0::7::INSTR", true},          // literal
    FindCase{"GPIB0::7::INSTR", "GPIB0::7::INSTRX", false},        // whole name
    FindCase{"GPIB0::7::INSTR", "XGPIB0::7::INSTR", false},
    FindCase{"TCPIP0::10.0.0.1?*", "TCPIP0::10.0.0.1::5025::SOCKET", true},
    FindCase{"TCPIP0::10.0.0.1?*", "TCPIP0::10a0a0a1::5025::SOCKET", false},  // '.' is literal
    FindCase{"GPIB[^0]::?*", "GPIB1::7::INSTR", true},
    FindCase{"GPIB[^0]::?*", "GPIB0::7::INSTR", false},
    FindCase{"GPIB0::1+::INSTR", "GPIB0::111::INSTR", true},
    FindCase{"GPIB0::1+::INSTR", "GPIB0::::INSTR", false},
    FindCase{"(GPIB|USB)?*INSTR", "USB0::1::2::3::INSTR", true},
    FindCase{"GPIB?*|USB?*", "USB0::1::2::3::INSTR", true},
    FindCase{"GPIB?*|USB?*", "TCPIP0::h::1::SOCKET", false},
    FindCase{"GPIB0::\\?::INSTR", "GPIB0::?::INSTR", true},
    FindCase{"GPIB0::\\?::INSTR", "GPIB0::7::INSTR", false},
    FindCase{"USB[a-c]?*", "USBB0::1", true},               // lists ignore case too
    FindCase{"USB[^a-c]?*", "USBB0::1", false},
    FindCase{"GPIB[]x]?*", "GPIB]0", true},                 // ']' first in a list is literal
    FindCase{"GPIB[\\]?*", "GPIB\\0", true},              // so is '\' inside one
    FindCase{"(|USB)GPIB?*", "GPIB0::7::INSTR", true},       // an empty alternative
    FindCase{"(|USB)GPIB?*", "USBGPIB0", true},
    FindCase{"a|", "", true},
    FindCase{"(GPIB(0|1)+)::?*", "GPIB0101::7", true},
    FindCase{"(GPIB(0|1)+)::?*", "GPIB012::7", false},
    FindCase{"((?*)*)*x", "GPIB0::7::INSTR", false}));      // nested loops that could match nothing

// Nested loops over a long name are decided in time linear in the name: a
// matcher that backtracks would not finish this.
TEST(FindExpression, NestedLoopsStayLinearInTheName) {
    // The nested loops can split the run of 'a's in very many ways; the name must be rejected
    // without a final 'x' and accepted with one, the trailing X matching the lower-case x because
    // case is ignored.
    const auto expr = FindExpression::compile("(?*?*)*(?+)+?*X");
    ASSERT_TRUE(expr.has_value());
    EXPECT_FALSE(expr->matches(std::string(5000, 'a')));
    EXPECT_TRUE(expr->matches(std::string(5000, 'a') + "x"));
}

TEST(FindExpression, RejectsMalformedExpressions) {
    // Each string breaks the grammar once: empty input, a repeat with nothing before it, an
    // unclosed list or group, an unmatched ')', a trailing backslash, a clause in braces, a repeat
    // of a repeat, a group holding only a repeat, an empty group, an empty last alternative inside
    // a group, and a reversed range.
    for (const char* bad : {"", "*GPIB", "GPIB[0-9", "(GPIB", "GPIB)", "GPIB\\", "?*{VI_ATTR_MANF_ID==0x5256}", "GPIB**",
                            "GPIB*+", "(*GPIB)", "()", "(GPIB|)", "GPIB[9-0]"}) {
        EXPECT_FALSE(FindExpression::compile(bad).has_value()) << bad;
    }
    // Nesting is refused past a depth no search needs, before it could
    // exhaust the stack.
    const std::string deep = std::string(100000, '(') + "GPIB" + std::string(100000, ')');
    // 100000 levels of parentheses must come back as a failed compile, not a crash.
    EXPECT_FALSE(FindExpression::compile(deep).has_value());
    // 50 levels are still accepted, so the depth cap lies between 50 and 100000 and leaves such a
    // search usable.
    const std::string nested = std::string(50, '(') + "GPIB?*" + std::string(50, ')');
    ASSERT_TRUE(FindExpression::compile(nested).has_value());
    EXPECT_TRUE(FindExpression::compile(nested)->matches("GPIB0::7::INSTR"));
}

} // namespace
