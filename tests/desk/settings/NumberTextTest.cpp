#include "desk/settings/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace desk;
using namespace desk::settings;

TEST(LeadingNumber, ReadsTheMetersFormatsAndGivesZeroForText) {
    EXPECT_EQ(LeadingNumber("+1.00000000E+01"), 10.0);
    EXPECT_EQ(LeadingNumber("+1.00000000E-01"), 0.1);
    EXPECT_EQ(LeadingNumber("  -2.5 V"), -2.5);
    EXPECT_EQ(LeadingNumber("1.0E-06\n"), 1e-6);
    EXPECT_EQ(LeadingNumber("AUTO"), 0.0);
    EXPECT_EQ(LeadingNumber(""), 0.0);
    EXPECT_EQ(LeadingNumber("\"VOLT\""), 0.0);
}

TEST(NumberTexts, IgnoreALocaleWithADecimalComma) {
    // Qt puts the C library into the user's locale; a German one writes "1,5".
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (german == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    EXPECT_EQ(LeadingNumber("1.5"), 1.5);
    EXPECT_EQ(FormatFixed(0.01, 12), "0.010000000000");
    EXPECT_EQ(ParseNumberBox("0.5"), 0.5);
    std::setlocale(LC_NUMERIC, "C");
}

TEST(FormatFixed, WritesEveryDigitOfAnyValue) {
    EXPECT_EQ(FormatFixed(10, 12), "10.000000000000");
    EXPECT_EQ(FormatFixed(1e-9, 12), "0.000000001000");
    EXPECT_EQ(FormatFixed(10, 1), "10.0");
    EXPECT_EQ(FormatFixed(-0.25, 15), "-0.250000000000000");
    // No buffer to overrun: 1e300 has 301 digits before the point.
    const std::string huge = FormatFixed(1e300, 15);
    EXPECT_EQ(huge.size(), 301u + 1u + 15u);
    EXPECT_EQ(huge.substr(0, 1), "1");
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
    EXPECT_EQ(FormatNumberBox(0.1 + 0.2), "0.3");
}

} // namespace
