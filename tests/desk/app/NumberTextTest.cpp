/*
 * Tests the text-number helpers. ParseLeadingNumber returns the longest number at the start of a
 * text, or nullopt. TextToNumber returns 0.0 where no number starts the text. FormatFixed writes
 * fixed-point text of any length, and FormatTrimmed writes a value without trailing zeros.
 * ParseLeadingNumber runs over a parameterised case list, and the other helpers are checked by
 * direct examples.
 */
#include "desk/app/NumberText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

using namespace desk;

// One case: the input text and the expected value, which is nullopt where no number can be read at
// all.
struct LeadingCase {
    const char* text;
    std::optional<double> expected;
};

class LeadingNumber : public ::testing::TestWithParam<LeadingCase> {};

// The cases show where the number ends. "1e" and "1e+" give 1.0 because an exponent marker without
// digits is not taken. "0x1A" gives 0 because only the leading "0" is read. Overflow gives
// ±infinity, underflow gives 0, and the words "nan" and "inf" are refused.
TEST_P(LeadingNumber, ReadsTheLongestLeadingNumberOnly) {
    const auto& c = GetParam();
    const auto got = ParseLeadingNumber(c.text);
    // Presence is compared first, so *got is dereferenced only when both sides hold a value.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (c.expected) {
        EXPECT_EQ(*got, *c.expected) << c.text;
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Texts, LeadingNumber, ::testing::Values(
    LeadingCase{"+1.23456789E+00", 1.23456789}, LeadingCase{"  -2.5e-3xyz", -0.0025},
    LeadingCase{".5", 0.5}, LeadingCase{"5.", 5.0}, LeadingCase{"1e", 1.0}, LeadingCase{"1e+", 1.0},
    LeadingCase{"0x1A", 0.0}, LeadingCase{"1e400", kInf}, LeadingCase{"-1e400", -kInf},
    LeadingCase{"1e-400", 0.0}, LeadingCase{"", std::nullopt}, LeadingCase{"nan", std::nullopt},
    LeadingCase{"inf", std::nullopt}, LeadingCase{"-", std::nullopt}, LeadingCase{".", std::nullopt},
    LeadingCase{",", std::nullopt}, LeadingCase{"\x01#\xFE\"", std::nullopt}));

// 1e300 with 15 decimals needs 301 integer digits, a point and 15 decimals, 317 characters in all,
// so no fixed buffer may cut it. -9.9e37 with 0 decimals is a sign plus 38 digits, which makes 39.
TEST(NumberText, FixedFormatHasNoLengthLimit) {
    const std::string huge = FormatFixed(1e300, 15);
    EXPECT_EQ(huge.size(), 301u + 1u + 15u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(FormatFixed(1.234, 15), "1.234000000000000");
    EXPECT_EQ(FormatFixed(-9.9e37, 0).size(), 39u);
    EXPECT_EQ(FormatFixed(2.5, 0), "2");  // printf's round-half-to-even
    EXPECT_EQ(FormatFixed(1.5, 0), "2");
    EXPECT_EQ(FormatFixed(10, 12), "10.000000000000");
    EXPECT_EQ(FormatFixed(1e-9, 12), "0.000000001000");
    EXPECT_EQ(FormatFixed(-0.25, 15), "-0.250000000000000");
}

// A number is read after leading blanks and anything after it is ignored, as in "-2.5 V". Text
// that starts with no number gives 0.0, which cannot be told apart from a real zero reading.
TEST(NumberText, TheStandardConversionGivesZeroForText) {
    EXPECT_EQ(TextToNumber("+1.00000000E+01"), 10.0);
    EXPECT_EQ(TextToNumber("  -2.5 V"), -2.5);
    EXPECT_EQ(TextToNumber("1.0E-06\n"), 1e-6);
    EXPECT_EQ(TextToNumber("AUTO"), 0.0);
    EXPECT_EQ(TextToNumber(""), 0.0);
    EXPECT_EQ(TextToNumber("\"VOLT\""), 0.0);
}

TEST(NumberText, TrimmedOffsetText) {
    EXPECT_EQ(FormatTrimmed(0.5), "0.5");
    EXPECT_EQ(FormatTrimmed(2.0), "2");
    EXPECT_EQ(FormatTrimmed(0.0), "0");
    EXPECT_EQ(FormatTrimmed(-0.25), "-0.25");
    EXPECT_EQ(FormatTrimmed(100.0), "100");
}

} // namespace
