#include "desk/panel/NumberText.h"
#include "desk/panel/Reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace desk::panel;

struct LeadingCase {
    const char* text;
    std::optional<double> expected;
};

class LeadingNumber : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumber, ReadsTheLongestLeadingNumberOnly) {
    const auto& c = GetParam();
    const auto got = ParseLeadingNumber(c.text);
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

TEST(NumberText, FixedFormatHasNoLengthLimitAndIgnoresTheLocale) {
    const std::string huge = FormatFixed(1e300, 15);
    EXPECT_EQ(huge.size(), 301u + 1u + 15u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(FormatFixed(1.234, 15), "1.234000000000000");
    EXPECT_EQ(FormatFixed(-9.9e37, 0).size(), 39u);
    EXPECT_EQ(FormatFixed(2.5, 0), "2");  // printf's round-half-to-even
    EXPECT_EQ(FormatFixed(1.5, 0), "2");
}

TEST(NumberText, TrimmedOffsetText) {
    EXPECT_EQ(FormatTrimmed(0.5), "0.5");
    EXPECT_EQ(FormatTrimmed(2.0), "2");
    EXPECT_EQ(FormatTrimmed(0.0), "0");
    EXPECT_EQ(FormatTrimmed(-0.25), "-0.25");
    EXPECT_EQ(FormatTrimmed(100.0), "100");
}

// One "read?" reply through parsing and the label rules, as the tick does it.
struct ReplyCase {
    const char* name;
    std::string reply;
    bool rv7310;
    const char* function;
    bool arrived;               // the reply holds a reading
    const char* primaryLabel;
    std::optional<double> point;
    const char* secondaryLabel;
};

class ReplyToDisplay : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyToDisplay, LabelsAndStoredPoint) {
    const auto& c = GetParam();
    const ParsedReading parsed = ParseReadingReply(c.reply, c.rv7310);
    ASSERT_EQ(parsed.primary.has_value(), c.arrived);
    if (!c.arrived) return;
    const ShownReading shown = ShowReading(*parsed.primary, c.function);
    EXPECT_EQ(shown.label, c.primaryLabel);
    ASSERT_EQ(shown.point.has_value(), c.point.has_value());
    if (c.point) {
        EXPECT_EQ(*shown.point, *c.point);
    }
    EXPECT_EQ(SecondaryLabel(parsed.secondary), c.secondaryLabel);
}

const std::string kLong = "+1.50000000E+00" + std::string(100, ' ');
const std::string kLongDigits(80, '1');

INSTANTIATE_TEST_SUITE_P(Replies, ReplyToDisplay, ::testing::Values(
    ReplyCase{"Rv7320Plain", "1.234E+00", false, "VOLT:DC", true, "1.234000000000000", 1.234, "OVLD"},
    ReplyCase{"Rv7310TwoValues", "1.0E+00,2.0E+00", true, "VOLT:DC", true, "1.000000000000000", 1.0, "2.000000000000000"},
    ReplyCase{"Rv7320IgnoresSecondPart", "1.0E+00,2.0E+00", false, "VOLT:DC", true, "1.000000000000000", 1.0, "OVLD"},
    ReplyCase{"Overload", "+9.90000000E+37", false, "VOLT:DC", true, "OVLD", std::nullopt, "OVLD"},
    ReplyCase{"OverloadInContinuity", "+9.90000000E+37", false, "CONF:CONT", true, "OPEN", std::nullopt, "OVLD"},
    ReplyCase{"OverloadInDiode", "+9.90000000E+37", false, "DIOD", true, "OPEN", std::nullopt, "OVLD"},
    ReplyCase{"NegativeOverload", "-9.9E37", false, "VOLT:DC", true, "OVLD", std::nullopt, "OVLD"},
    ReplyCase{"NegativeSecondOverload", "1,-9.9E37", true, "VOLT:DC", true, "1.000000000000000", 1.0, "OVLD"},
    ReplyCase{"HugeButFinite", "1e300", false, "VOLT:DC", true, "OVLD", std::nullopt, "OVLD"},
    ReplyCase{"ZeroIsStoredAsTinyPoint", "0", false, "VOLT:DC", true, "0.000000000000000", 1e-25, "OVLD"},
    ReplyCase{"Negative", "-1.5", false, "VOLT:DC", true, "-1.500000000000000", -1.5, "OVLD"},
    ReplyCase{"DiodeOpen", "1.5", false, "CONF:DIOD", true, "OPEN", std::nullopt, "OVLD"},
    ReplyCase{"DiodeForward", "0.6", false, "CONF:DIOD", true, "0.600000000000000", 0.6, "OVLD"},
    ReplyCase{"DiodeAtThresholdShownNotStored", "1.2", false, "DIOD", true, "1.200000000000000", std::nullopt, "OVLD"},
    ReplyCase{"LongerThanSixtyBytes", kLong, false, "VOLT:DC", true, "1.500000000000000", 1.5, "OVLD"},
    ReplyCase{"EightyDigits", kLongDigits, false, "VOLT:DC", true, "OVLD", std::nullopt, "OVLD"},
    ReplyCase{"MissingSecondNumberIsNone", "1.0,", true, "VOLT:DC", true, "1.000000000000000", 1.0, "OVLD"},
    ReplyCase{"Empty", "", false, "VOLT:DC", false, "", std::nullopt, ""},
    ReplyCase{"Garbage", "\x01#\xFE\"\x7F%", false, "VOLT:DC", false, "", std::nullopt, ""},
    ReplyCase{"NotANumber", "nan", false, "VOLT:DC", false, "", std::nullopt, ""},
    ReplyCase{"Infinity", "inf", true, "VOLT:DC", false, "", std::nullopt, ""},
    ReplyCase{"LoneCommaRv7310", ",", true, "VOLT:DC", false, "", std::nullopt, ""},
    ReplyCase{"LoneCommaRv7320", ",", false, "VOLT:DC", false, "", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
