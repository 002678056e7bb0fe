/*
 * Checks that reading and writing numbers does not follow the C library's numeric locale, that the
 * number-box parser takes only one complete finite number with optional surrounding spaces, and
 * that the box formatter writes short decimal texts.
 */
#include "desk/settings/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace desk;
using namespace desk::settings;

TEST(NumberTexts, IgnoreALocaleWithADecimalComma) {
    // Qt puts the C library into the user's locale; a German one writes "1,5".
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // setlocale returns null when the locale is not installed, so the test skips instead of
    // checking under the "C" locale.
    if (german == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    EXPECT_EQ(TextToNumber("1.5"), 1.5);
    EXPECT_EQ(FormatFixed(0.01, 12), "0.010000000000");
    EXPECT_EQ(ParseNumberBox("0.5"), 0.5);
    // Reached even when an EXPECT above fails, since EXPECT does not end the test; the "C" locale
    // is restored so that later tests do not run with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(NumberBox, AcceptsOnlyAWholeNumber) {
    EXPECT_EQ(ParseNumberBox("0.00385"), 0.00385);
    EXPECT_EQ(ParseNumberBox(" -1 "), -1.0);
    EXPECT_EQ(ParseNumberBox("+1e-3"), 0.001);
    for (const char* bad : {"", "  ", "abc", "1.5x", "1,5", "--1", "+-1", "inf", "nan", "1e999"})
        EXPECT_FALSE(ParseNumberBox(bad).has_value()) << '"' << bad << '"';
}

TEST(NumberBox, WritesUpToFifteenDigits) {
    EXPECT_EQ(FormatNumberBox(0), "0");
    EXPECT_EQ(FormatNumberBox(0.00385), "0.00385");
    EXPECT_EQ(FormatNumberBox(100), "100");
    // 0.1 + 0.2 is stored as 0.30000000000000004; written with at most fifteen significant digits,
    // it rounds to "0.3".
    EXPECT_EQ(FormatNumberBox(0.1 + 0.2), "0.3");
}

} // namespace
