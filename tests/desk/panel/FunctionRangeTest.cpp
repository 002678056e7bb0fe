/*
 * Tests ReadFunctionAndRange, which asks a meter through a query callback for its function and
 * then, depending on the function, for its auto-range flag and range or its sensor type, and turns
 * the replies into panel texts. It also tests the value formatting and the label tables behind
 * those texts. ScriptedMeter stands in for the meter: it answers from a map and logs every
 * command, so each case checks the exact commands sent as well as the texts.
 */
#include "desk/panel/FunctionNames.h"
#include "desk/panel/FunctionRange.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace desk::panel;

// A meter that answers from a table and remembers what it was sent.
struct ScriptedMeter {
    // Keys are the exact command texts, including the trailing "\n". Any command not in the map
    // gets an empty reply.
    std::map<std::string, std::string> replies;
    std::vector<std::string> sent;
    // The callable captures this, so the ScriptedMeter must outlive it and stay in place: a copy
    // made after query() would not see the commands logged.
    MeterQuery query() {
        return [this](const std::string& command) {
            sent.push_back(command);
            const auto it = replies.find(command);
            return it == replies.end() ? std::string() : it->second;
        };
    }
};

// One row of the table, named for the test.
struct RangeCase {
    const char* name;
    // Chooses model-specific commands. For DC ratio, the range-auto query is
    // "VOLT:DC:RAT:RANG:AUTO?" when this is true and "VOLT:DC:RANG:AUTO?" when false.
    bool rv7310;
    // When true, the range text is AUTO even if the meter replies "0" (see FlagSaysAuto).
    bool autoRangeFlag;
    std::map<std::string, std::string> replies;
    const char* functionText;   // nullptr: texts unchanged
    // Empty for a function with no range, such as DIOD.
    const char* rangeText;
    // Commands expected in this exact order; a failing case expects only "func?\n".
    std::vector<std::string> commands;
};

class FunctionAndRangeTexts : public ::testing::TestWithParam<RangeCase> {};

// The sent commands are compared before the result, so even a failing case proves that nothing was
// asked after the function query.
TEST_P(FunctionAndRangeTexts, FromTheMetersReplies) {
    const auto& c = GetParam();
    ScriptedMeter meter{c.replies, {}};
    const auto texts = ReadFunctionAndRange(meter.query(), c.rv7310, c.autoRangeFlag);
    EXPECT_EQ(meter.sent, c.commands);
    if (!c.functionText) {
        EXPECT_FALSE(texts.has_value());
        return;
    }
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->functionText, c.functionText);
    EXPECT_EQ(texts->rangeText, c.rangeText);
}

// Worked rows: RES with "+1.000000E+02" gives "Range : 100  Ohm" and 1.0E+03 gives 1K. A 1000 V AC
// range, and FREQ on it, show "750 VAC". An auto reply of "1" gives AUTO. "VOLT;*RST", "XCURR",
// garbage bytes and no reply all give no texts. The name lambda makes each row's name its test
// name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Functions, FunctionAndRangeTexts, ::testing::Values(
    RangeCase{"TwoWireHundredOhm", false, false,
              {{"func?\n", "RES"}, {"RES:RANGe:AUTO?\n", "0"}, {"RES:range?\n", "+1.000000E+02"}},
              "Function : 2W", "Range : 100  Ohm", {"func?\n", "RES:RANGe:AUTO?\n", "RES:range?\n"}},
    RangeCase{"TwoWireOneKilo", false, false,
              {{"func?\n", "RES"}, {"RES:RANGe:AUTO?\n", "0"}, {"RES:range?\n", "1.0E+03"}},
              "Function : 2W", "Range : 1K  Ohm", {"func?\n", "RES:RANGe:AUTO?\n", "RES:range?\n"}},
    RangeCase{"FourWireTwentyMega", false, false,
              {{"func?\n", "FRES"}, {"FRES:RANGe:AUTO?\n", "0"}, {"FRES:range?\n", "2.0E+07"}},
              "Function : 4W", "Range : 20M  Ohm", {"func?\n", "FRES:RANGe:AUTO?\n", "FRES:range?\n"}},
    RangeCase{"DcvMilli", false, false,
              {{"func?\n", "VOLT"}, {"VOLT:DC:RANGe:AUTO?\n", "0"}, {"VOLT:DC:range?\n", "1.0E-01"}},
              "Function : DCV", "Range : 100m  VDC", {"func?\n", "VOLT:DC:RANGe:AUTO?\n", "VOLT:DC:range?\n"}},
    RangeCase{"AcvTopRangeIs750", false, false,
              {{"func?\n", "VOLT:AC"}, {"VOLT:AC:RANGe:AUTO?\n", "0"}, {"VOLT:AC:range?\n", "1.0E+03"}},
              "Function : ACV", "Range : 750 VAC", {"func?\n", "VOLT:AC:RANGe:AUTO?\n", "VOLT:AC:range?\n"}},
    RangeCase{"FrequencyOnTopAcRange", true, false,
              {{"func?\n", "FREQ"}, {"FREQ:VOLT:RANGe:AUTO?\n", "0"}, {"FREQ:VOLT:range?\n", "1000"}},
              "Function : FREQ", "Range : 750 VAC", {"func?\n", "FREQ:VOLT:RANGe:AUTO?\n", "FREQ:VOLT:range?\n"}},
    RangeCase{"DciThreeAmps", false, false,
              {{"func?\n", "CURR"}, {"CURR:DC:RANGe:AUTO?\n", "0"}, {"CURR:DC:range?\n", "+3.00000000E+00"}},
              "Function : DCI", "Range : 3  ADC", {"func?\n", "CURR:DC:RANGe:AUTO?\n", "CURR:DC:range?\n"}},
    RangeCase{"MeterInAutoRange", false, false,
              {{"func?\n", "RES"}, {"RES:RANGe:AUTO?\n", "1"}, {"RES:range?\n", "1.0E+03"}},
              "Function : 2W", "Range : AUTO", {"func?\n", "RES:RANGe:AUTO?\n", "RES:range?\n"}},
    RangeCase{"FlagSaysAuto", false, true,
              {{"func?\n", "RES"}, {"RES:RANGe:AUTO?\n", "0"}, {"RES:range?\n", "1.0E+03"}},
              "Function : 2W", "Range : AUTO", {"func?\n", "RES:RANGe:AUTO?\n", "RES:range?\n"}},
    RangeCase{"CapacitanceMicro", true, false,
              {{"func?\n", "CAP"}, {"CAP:RANGe:AUTO?\n", "0"}, {"sens:cap:rang?\n", "1.0E-06"}},
              "Function : CAP", "Range : 1 uF", {"func?\n", "CAP:RANGe:AUTO?\n", "sens:cap:rang?\n"}},
    RangeCase{"CapacitanceNano", true, false,
              {{"func?\n", "CAP"}, {"CAP:RANGe:AUTO?\n", "0"}, {"sens:cap:rang?\n", "1.0E-08"}},
              "Function : CAP", "Range : 10 nF", {"func?\n", "CAP:RANGe:AUTO?\n", "sens:cap:rang?\n"}},
    RangeCase{"Temperature", false, false, {{"func?\n", "TEMP"}, {"SENS:TEMP:RTD:TYPE?\n", "PT100"}},
              "Function : TEMP", "Type : PT100", {"func?\n", "SENS:TEMP:RTD:TYPE?\n"}},
    RangeCase{"Thermocouple", false, false, {{"func?\n", "TCO"}, {"SENS:TCO:TYPE?\n", "K"}},
              "Function : TCOUPL", "Type : K", {"func?\n", "SENS:TCO:TYPE?\n"}},
    RangeCase{"DiodeHasNoRange", false, false, {{"func?\n", "DIOD"}}, "Function : DIOD", "", {"func?\n"}},
    RangeCase{"DcRatioRv7310", true, false,
              {{"func?\n", "VOLT:RAT"}, {"VOLT:DC:RAT:RANG:AUTO?\n", "0"}, {"VOLT:DC:RAT:range?\n", "10"}},
              "Function : DC Ratio", "Range : 10  VDC", {"func?\n", "VOLT:DC:RAT:RANG:AUTO?\n", "VOLT:DC:RAT:range?\n"}},
    RangeCase{"DcRatioRv7320", false, false,
              {{"func?\n", "VOLT:RAT"}, {"VOLT:DC:RANG:AUTO?\n", "1"}, {"VOLT:DC:range?\n", "10"}},
              "Function : DC Ratio", "Range : AUTO", {"func?\n", "VOLT:DC:RANG:AUTO?\n", "VOLT:DC:range?\n"}},
    RangeCase{"NoReply", false, false, {}, nullptr, nullptr, {"func?\n"}},
    RangeCase{"ExtraCommandIsNeverSentBack", false, false, {{"func?\n", "VOLT;*RST"}}, nullptr, nullptr, {"func?\n"}},
    RangeCase{"KeyInsideUnknownName", false, false, {{"func?\n", "XCURR"}}, nullptr, nullptr, {"func?\n"}},
    RangeCase{"Garbage", false, false, {{"func?\n", "\x01#\xFE"}}, nullptr, nullptr, {"func?\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unit prefixes scale by thousands: 0.1 gives 100m and 1e8 gives 100M. 1e300 yields 296
// characters, so the text grows with the value. Capacitance puts a space before the prefix, and
// 0.1 F gives "0".
TEST(RangeValue, PrintsWithTheUnitPrefix) {
    EXPECT_EQ(FormatRangeValue(0.1), "100m");
    EXPECT_EQ(FormatRangeValue(100), "100");
    EXPECT_EQ(FormatRangeValue(1000), "1K");
    EXPECT_EQ(FormatRangeValue(1e8), "100M");
    EXPECT_EQ(FormatRangeValue(1e300).size(), 295u + 1u);  // no fixed buffer
    EXPECT_EQ(FormatCapacitanceRange(1e-7), "100 n");
    EXPECT_EQ(FormatCapacitanceRange(1e-4), "100 u");
    EXPECT_EQ(FormatCapacitanceRange(1e-2), "10 m");
    EXPECT_EQ(FormatCapacitanceRange(0.1), "0");
}

// Both lookups need an exact match and fall back to "NONE". VOLT:DC and DIOD have no label, even
// though the meter reports DIOD as a function.
TEST(FunctionLabels, ExactMatchesElseNone) {
    EXPECT_EQ(LabelOfFunction("VOLT"), "DCV");
    EXPECT_EQ(LabelOfFunction("FREQ:CURR"), "CURR FREQ");
    EXPECT_EQ(LabelOfFunction("VOLT:DC"), "NONE");  // not in the table
    EXPECT_EQ(LabelOfFunction("DIOD"), "NONE");
    EXPECT_EQ(FunctionOfLabel("PERIOD"), "PER");
    EXPECT_EQ(FunctionOfLabel("CURR PERIOD"), "PER:CURR");
    EXPECT_EQ(FunctionOfLabel("nonsense"), "NONE");
}

// The choices are copied into a vector so they can be compared with a literal list. DCI offers
// nine choices, PERIOD six, 4W two and TCOUPL thirteen; DC Ratio, DIOD and an empty text offer
// none.
TEST(SecondDisplayChoices, FirstKeyInTheFunctionTextPicksTheRow) {
    auto list = [](const char* text) {
        const auto choices = SecondDisplayChoicesFor(text);
        return std::vector<std::string>(choices.begin(), choices.end());
    };
    EXPECT_EQ(list("Function : DCI"), (std::vector<std::string>{"DCV", "ACV", "ACI", "FREQ", "PERIOD", "CURR FREQ",
                                                                 "CURR PERIOD", "TCOUPL", "NONE"}));
    EXPECT_EQ(list("Function : PERIOD"), (std::vector<std::string>{"DCV", "DCI", "ACV", "FREQ", "TCOUPL", "NONE"}));
    EXPECT_EQ(list("Function : 4W"), (std::vector<std::string>{"TCOUPL", "NONE"}));
    EXPECT_EQ(list("Function : TCOUPL").size(), 13u);
    EXPECT_TRUE(list("Function : DC Ratio").empty());
    EXPECT_TRUE(list("Function : DIOD").empty());
    EXPECT_TRUE(list("").empty());
}

} // namespace
