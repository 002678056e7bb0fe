/*
 * Checks how a meter's "read?" reply becomes what the panel shows and stores. A parameterised
 * suite sends each ReplyCase through ParseReadingReply, then through ShowReading with the meter
 * function, then through SecondaryLabel. At each step it compares the primary label, the optional
 * stored point and the second-display label. A second test gives the same RV-7310 replies to the
 * panel parser and to ParseBurstReply, and requires both to produce identical primary and
 * secondary values. The cases cover overloads, diode and continuity functions, zero, overlong
 * replies and replies that carry no reading.
 */
#include "desk/panel/Reading.h"
#include "desk/records/store/ReadingReply.h"
#include "desk/records/store/RecordNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace desk::panel;

// One "read?" reply through parsing and the label rules, as the tick does it.
struct ReplyCase {
    // This becomes the suffix of each test's name through the instantiation's name generator, so
    // it must be unique and a valid identifier.
    const char* name;
    std::string reply;
    // The flag is passed to the parser. When it is false, anything after a comma is ignored, as
    // the Rv7320IgnoresSecondPart case shows.
    bool rv7310;
    // The function text decides how out-of-range values are labelled. An overload reads "OPEN" in
    // continuity and diode, and "OVLD" otherwise.
    const char* function;
    bool arrived;               // the reply holds a reading
    const char* primaryLabel;
    // The value kept for the graph and the record, or nullopt when nothing is stored. Overloads
    // and an open diode are not stored, and neither is a diode reading of 1.2.
    std::optional<double> point;
    // The label for the parsed second value. In every case here where no second value is present,
    // it reads "OVLD".
    const char* secondaryLabel;
};

class ReplyToDisplay : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyToDisplay, LabelsAndStoredPoint) {
    const auto& c = GetParam();
    const ParsedReading parsed = ParseReadingReply(c.reply, c.rv7310);
    ASSERT_EQ(parsed.primary.has_value(), c.arrived);
    // When no reading arrived, the labels are not checked, and the table fills them with empty
    // strings.
    if (!c.arrived) return;
    const ShownReading shown = ShowReading(*parsed.primary, c.function);
    EXPECT_EQ(shown.label, c.primaryLabel);
    ASSERT_EQ(shown.point.has_value(), c.point.has_value());
    if (c.point) {
        // The comparison is exact. For example, a reply of "0" must be stored as exactly 1e-25,
        // not as 0.
        EXPECT_EQ(*shown.point, *c.point);
    }
    EXPECT_EQ(SecondaryLabel(parsed.secondary), c.secondaryLabel);
}

// A valid number followed by 100 spaces. It is longer than sixty bytes and must still parse to
// 1.5.
const std::string kLong = "+1.50000000E+00" + std::string(100, ' ');
// Eighty '1' digits make a finite value of about 1.1e79. Like 1e300, it is shown as "OVLD" and not
// stored.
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

// The panel and a burst (rvctl log, the multiple-readings dialog) store the
// same two values for the same reply of an RV-7310.
TEST(ReplyToRecord, ThePanelAndABurstStoreTheSameValues) {
    // The replies cover an invalid second part, a missing second part, a primary overload, a
    // non-numeric reply, a missing first value and an empty reply.
    const char* replies[] = {"+1.23456789E+00,+5.60000000E-03", "+1.0E+00,garbage", "+1.0E+00,", "-2.5E-01",
                             "+9.90000000E+37,+1.0E+00", "OVER", ",+3.0E+00", ""};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        const ParsedReading panel = ParseReadingReply(reply, true);
        const desk::MeterReading burst = desk::ParseBurstReply(reply);
        EXPECT_EQ(panel.primary, burst.value);
        EXPECT_EQ(panel.secondary, burst.secondValue.value_or(desk::NoSecondValue));
    }
}

} // namespace
