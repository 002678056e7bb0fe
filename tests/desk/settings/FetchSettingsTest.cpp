// "Get Multimeter Setting": replies mapped to the entries of the controls,
// and the silent end at the first reply that matches nothing.
#include "SimulatedBench.h"

#include <gtest/gtest.h>

namespace {

using namespace settings_test;

// One fetch case: the setup commands that put the meter into a state, and the entries the
// function, range and resolution boxes must show afterwards.
struct FetchCase {
    const char* name;
    const char* bench;
    const char* meterSetup;  // commands sent to the meter first, '|' between them
    const char* function;
    const char* range;
    const char* resolution;
};

void PrintTo(const FetchCase& c, std::ostream* out) { *out << c.name; }

class FetchMapping : public ::testing::TestWithParam<FetchCase> {};

// FetchSettings must return true, select the entries matching the meter's state and show no
// prompt.
TEST_P(FetchMapping, SelectsTheEntriesOfTheMetersSettings) {
    const FetchCase& c = GetParam();
    SimulatedBench bench(c.bench);
    // prepare sends the meterSetup commands to the simulated meter, one per '|'-separated part.
    bench.prepare(c.meterSetup);
    bench.session->functionSelected(0);  // away from what the opening fetch showed
    EXPECT_TRUE(bench.session->FetchSettings());
    EXPECT_EQ(bench.form().functions.selectedText(), c.function);
    EXPECT_EQ(bench.form().range.selectedText(), c.range);
    EXPECT_EQ(bench.form().resolution.selectedText(), c.resolution);
    EXPECT_TRUE(bench.prompter.prompts.empty());
}

// Worked numbers: RV-7320 digits map to DigitsValues(false), {0.02, 0.1, 0.1, 1, 1, 10}, so NPLC 1
// matches indexes 3 and 4 and the first, "Slow 5 Digits", wins; the KOVA list {0.02, 1, 0.2, 10,
// 10, 100} maps NPLC 1 to index 1, "Slow 4 Digits", and 0.2 to index 2, "Fast 5 Digits". An AC
// range of 750 or 1000 shows "750 Vac" on both models.
INSTANTIATE_TEST_SUITE_P(Replies, FetchMapping, ::testing::Values(
    // Two digits entries share each integration time; the first is shown.
    FetchCase{"Nplc1IsSlow5DigitsNotFast6", kRv7320, "CONF:VOLT:DC|SENS:VOLT:DC:NPLC 1", "DC Voltage", "AUTO", "Slow 5 Digits"},
    FetchCase{"Nplc01IsSlow4Digits", kRv7320, "CONF:CURR:DC|SENS:CURR:DC:NPLC 0.1|SENS:CURR:DC:RANGE 3",
              "DC Current", "3 Adc", "Slow 4 Digits"},
    FetchCase{"Nplc10IsSlow6Digits", kRv7320, "CONF:FRES|SENS:FRES:NPLC 10|SENS:FRES:RANGE 1e8",
              "Resistance(4W)", "100M ohm", "Slow 6 Digits"},
    FetchCase{"KovaNplc02IsFast5Digits", "RV-7320,usb=K1,maker=KOVA", "CONF:RES|SENS:RES:NPLC 0.2|SENS:RES:RANGE 100",
              "Resistance(2W)", "100 ohm", "Fast 5 Digits"},
    FetchCase{"KovaNplc1IsSlow4Digits", "RV-7320,usb=K1,maker=KOVA", "CONF:VOLT:DC|SENS:VOLT:DC:NPLC 1",
              "DC Voltage", "AUTO", "Slow 4 Digits"},
    FetchCase{"Rv7310PowerLineCycles", kRv7310, "CONF:VOLT:DC|SENS:VOLT:DC:NPLC 0.006|SENS:VOLT:DC:RANGE 0.1",
              "DC Voltage", "100m Vdc", "0.006 PLC"},
    FetchCase{"Rv7320ThousandVoltsAcIs750", kRv7320, "CONF:VOLT:AC|SENS:VOLT:AC:RANGE 750|SENS:DET:BAND 200",
              "AC Voltage", "750 Vac", "Fast"},
    FetchCase{"Rv7310ThousandVoltsAcIs750", kRv7310, "CONF:VOLT:AC|SENS:VOLT:AC:RANGE 1000|SENS:DET:BAND 3",
              "AC Voltage", "750 Vac", "3 HZ"},
    FetchCase{"Rv7310TenAmpereAc", kRv7310, "CONF:CURR:AC|SENS:CURR:AC:RANGE 10", "AC Current", "10 Aac", "20 HZ"},
    FetchCase{"FrequencyGateTime", kRv7320, "CONF:FREQ|SENS:FREQ:volt:rang 750|SENS:FREQ:APER 1",
              "Frequency", "750 Vac", "1 Sec"},
    FetchCase{"PeriodGateTime", kRv7310, "CONF:PER|SENS:PER:volt:rang 0.1|SENS:freq:APER 1|SENS:per:APER 0.01",
              "Period", "100m Vac", "0.01 Sec"},
    FetchCase{"FrequencyAutoRange", kRv7310, "CONF:FREQ|SENS:freq:APER 0.1", "Frequency", "AUTO", "0.1 Sec"},
    FetchCase{"Rv7320RatioReadsTheDcVoltageSettings", kRv7320, "CONF:VOLT:RAT|SENS:VOLT:DC:RANGE 1|SENS:VOLT:DC:NPLC 0.02",
              "DC Ratio", "1 Vdc", "Fast 4 Digits"},
    FetchCase{"Rv7310RatioHasItsOwnSettings", kRv7310,
              "CONF:VOLT:RAT|SENS:VOLT:DC:RAT:RANGE 100|SENS:VOLT:DC:RAT:NPLC 0.06|SENS:VOLT:DC:RANGE 1",
              "DC Ratio", "100 Vdc", "0.06 PLC"},
    FetchCase{"Sensor", kRv7320, "CONF:TEMP|SENS:TEMP:RTD:TYPE NTCT|SENS:UNIT K", "TEMP", "NTCT", "K"},
    FetchCase{"Rv7320Thermocouple", kRv7320, "CONF:TCOUPLE|SENS:TCO:TYPE T|SENS:UNIT F", "TCOUPL", "T", "\xC2\xB0 F"},
    FetchCase{"Rv7310ThermocoupleB", kRv7310, "CONF:TCOUPLE|SENS:TCO:TYPE B|SENS:UNIT C", "TCOUPL", "B", "C"},
    FetchCase{"Capacitance", kRv7310, "CONF:CAP|SENS:CAP:RANGE:AUTO 0|SENS:CAP:RANGE 1e-7", "CAP", "100 nF", ""},
    FetchCase{"Continuity", kRv7320, "CONF:CONT", "Continuity", "AUTO", ""},
    FetchCase{"Diode", kRv7310, "CONF:DIOD", "Diode", "AUTO", ""}));

// For a DC voltage range the fetch asks the function, then the integration time, then whether auto
// range is on, and only then the range value.
TEST(FetchSequence, DcVoltageManualRange) {
    SimulatedBench bench(kRv7320);
    bench.prepare("CONF:VOLT:DC|SENS:VOLT:DC:RANGE 10");
    // getSettings is called for its effect only; its result, if any, is not checked here.
    bench.session->getSettings();
    EXPECT_EQ(bench.sent, Lines("func?|SENS:VOLT:DC:NPLC?|VOLT:DC:range:auto?|VOLT:DC:range?"));
    EXPECT_EQ(bench.form().range.selectedText(), "10 Vdc");
}

// The frequency fetch reads the gate time with SENS:FREQ:APER?, and on an RV-7310 it ends by
// asking for the second display.
TEST(FetchSequence, FrequencyReadsTheGateTimeThatSubmitWrites) {
    SimulatedBench bench(kRv7310);
    bench.prepare("CONF:FREQ|SENS:FREQ:volt:rang 10");
    bench.session->getSettings();
    EXPECT_EQ(bench.sent, Lines("func?|SENS:FREQ:APER?|SENS:FREQ:volt:rang:auto?|SENS:FREQ:volt:rang?|func2?"));
    EXPECT_EQ(bench.form().range.selectedText(), "10 Vac");
}

// The first reply that matches nothing ends the fetch without a word; the
// controls keep what was filled until then.
struct Unmatched {
    // One fetch that stops early: the query whose reply is replaced, the reply that matches
    // nothing, and the entries the function and range boxes show once the fetch stops.
    const char* name;
    const char* bench;
    const char* meterSetup;
    const char* query;
    const char* reply;
    const char* function;  // selected afterwards
    const char* range;
    // Set only where another command follows the failing query before the match is tried; nullptr
    // means the query itself must be the last command sent.
    const char* last = nullptr;  // the last command sent, when it is not the query
};

void PrintTo(const Unmatched& c, std::ostream* out) { *out << c.name; }

class FetchEndsEarly : public ::testing::TestWithParam<Unmatched> {};

// FetchSettings returns false, sends nothing after the failing step, shows no prompt, and leaves
// the boxes with whatever was selected before it stopped.
TEST_P(FetchEndsEarly, AtTheFirstReplyItCannotMatch) {
    const Unmatched& c = GetParam();
    SimulatedBench bench(c.bench);
    bench.prepare(c.meterSetup);
    // Preselecting function 1 makes a fetch that stops at func? visible: the boxes still show "DC
    // Current" and "AUTO".
    bench.session->functionSelected(1);
    bench.wrongReply[c.query] = c.reply;
    bench.sent.clear();
    EXPECT_FALSE(bench.session->FetchSettings());
    ASSERT_FALSE(bench.sent.empty());
    EXPECT_EQ(bench.sent.back(), c.last ? c.last : c.query);
    EXPECT_EQ(bench.form().functions.selectedText(), c.function);
    EXPECT_EQ(bench.form().range.selectedText(), c.range);
    EXPECT_TRUE(bench.prompter.prompts.empty());
}

// When the stop comes after func?, the function has already been selected and its range box sits
// on its first entry: "AUTO" for resistance and period, "PT100" for temperature, and the first
// thermocouple type of each model, "E" on an RV-7320 and "K" on an RV-7310.
INSTANTIATE_TEST_SUITE_P(Replies, FetchEndsEarly, ::testing::Values(
    Unmatched{"SilentMeter", kRv7320, "CONF:RES", "func?\n", "", "DC Current", "AUTO"},
    Unmatched{"UnknownFunction", kRv7320, "CONF:RES", "func?\n", "\"XYZ\"", "DC Current", "AUTO"},
    // The RV-7320's list has no capacitance line to select.
    Unmatched{"CapacitanceOnAnRv7320", kRv7320, "CONF:RES", "func?\n", "\"CAP\"", "DC Current", "AUTO"},
    Unmatched{"IntegrationTimeNotInTheList", kRv7320, "CONF:VOLT:DC|SENS:VOLT:DC:RANGE 10", "SENS:VOLT:DC:NPLC?\n",
              "+5.00000000E+00", "DC Voltage", "AUTO"},
    Unmatched{"RangeNotInTheList", kRv7310, "CONF:RES|SENS:RES:RANGE 1000", "RES:range?\n", "+2.00000000E+03",
              "Resistance(2W)", "AUTO"},
    Unmatched{"GateTimeNotInTheList", kRv7320, "CONF:PER", "SENS:PER:APER?\n", "+2.00000000E+00", "Period", "AUTO"},
    // An empty sensor reply matches no sensor, though "" is in every text.
    Unmatched{"Rv7320EmptySensorReply", kRv7320, "CONF:TEMP|SENS:TEMP:RTD:TYPE NTCT", "SENS:TEMP:RTD:TYPE?\n", "",
              "TEMP", "PT100"},
    // An RV-7310 reads its second display between the type query and the match.
    Unmatched{"Rv7310EmptyTypeReply", kRv7310, "CONF:TCO|SENS:TCO:TYPE N", "SENS:TCO:TYPE?\n", "", "TCOUPL", "K",
              "func2?\n"},
    Unmatched{"Rv7320QuotedTypeIsNoMatch", kRv7320, "CONF:TCO|SENS:TCO:TYPE N", "SENS:TCO:TYPE?\n", "\"N\"", "TCOUPL",
              "E"},
    Unmatched{"UnitNotCFOrK", kRv7310, "CONF:TEMP", "SENS:UNIT?\n", "X", "TEMP", "PT100"}));

// A USER sensor shows its four coefficients in the shortest decimal form, such as "0.00392" rather
// than fifteen decimals, and stores them in the session as numbers.
TEST(FetchCoefficients, AUserSensorShowsTheValuesRead) {
    SimulatedBench bench(kRv7320);
    bench.prepare("CONF:TEMP|SENS:TEMP:RTD:TYPE USER|SENS:TEMP:RTD:ALPH 0.00392|SENS:TEMP:RTD:BETA 0.2|"
                 "SENS:TEMP:RTD:DELT 1.25|SENS:TEMP:RTD:RZER 500");
    bench.session->getSettings();
    const auto& form = bench.form();
    EXPECT_EQ(form.range.selectedText(), "USER");
    const std::vector<std::string> labels = {"Alpha", "Beta", "Delta", "R-zero"};
    const std::vector<std::string> values = {"0.00392", "0.2", "1.25", "500"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(form.coefficientBoxes[i].visible) << i;
        EXPECT_EQ(form.coefficientLabels[i].text, labels[i]);
        EXPECT_EQ(form.coefficientBoxes[i].text, values[i]);
    }
    // The fifth and sixth boxes and labels, used only by SPRTD, stay hidden.
    EXPECT_FALSE(form.coefficientBoxes[4].visible);
    EXPECT_FALSE(form.coefficientLabels[5].visible);
    EXPECT_EQ(bench.session->coefficients()[3], 500);
}

// An SPRTD sensor fills all six boxes, and its last six queries use upper-case AX, BX and CX even
// though the setup wrote Cx.
TEST(FetchCoefficients, AnSprtdSensorReadsAllSixWithTheUpperCaseQueries) {
    SimulatedBench bench(kRv7310);
    bench.prepare("CONF:TEMP|SENS:TEMP:RTD:TYPE SPRTD|SENS:TEMP:SPRTD:RZER 99.5|SENS:TEMP:SPRTD:Cx -0.125");
    bench.session->FetchSettings();
    const auto& form = bench.form();
    EXPECT_EQ(form.range.selectedText(), "SPRTD");
    for (const auto& box : form.coefficientBoxes) EXPECT_TRUE(box.visible);
    EXPECT_EQ(form.coefficientBoxes[0].text, "99.5");
    EXPECT_EQ(form.coefficientBoxes[5].text, "-0.125");
    // Takes the last six commands, so at least six must have been sent for this range to be valid.
    const std::vector<std::string> tail(bench.sent.end() - 6, bench.sent.end());
    EXPECT_EQ(tail, Lines("SENS:TEMP:SPRTD:RZER?|SENS:TEMP:SPRTD:A4?|SENS:TEMP:SPRTD:B4?|SENS:TEMP:SPRTD:AX?|"
                          "SENS:TEMP:SPRTD:BX?|SENS:TEMP:SPRTD:CX?"));
}

// A coefficient reply that does not parse as a number is shown as "0" instead of ending the fetch.
TEST(FetchCoefficients, RepliesThatAreNotNumbersReadAsZero) {
    SimulatedBench bench(kRv7320);
    bench.prepare("CONF:TEMP|SENS:TEMP:RTD:TYPE USER");
    bench.wrongReply["SENS:TEMP:RTD:BETA?\n"] = "junk";
    bench.session->FetchSettings();
    EXPECT_EQ(bench.form().coefficientBoxes[1].text, "0");
}

} // namespace
