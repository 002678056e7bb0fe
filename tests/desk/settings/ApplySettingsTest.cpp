// "Submit": the exact commands in their order, the checks that stop it, and
// what it leaves behind.
#include "SimulatedBench.h"

#include <gtest/gtest.h>

namespace {

using namespace settings_test;
using desk::settings::SubmitOutcome;

// One row of the parameterised Submit check: the meter identity, the indexes picked in the
// function, range and resolution boxes, an optional second display, the coefficient box texts, and
// the exact traffic and flag value expected after ApplySettings.
struct SubmitCase {
    const char* name;
    // Identity handed to SimulatedBench: kRv7320, kRv7310 or a literal such as
    // "RV-7320,usb=K1,maker=KOVA"; an empty string gives a bench with no meter listed, as
    // SubmitSelection shows further down.
    const char* bench;
    int function;
    int range;
    // Index into the resolution box; the capacitance, continuity and diode rows pass -1 because
    // those functions offer no resolution entries.
    int resolution;
    const char* second;                 // RV-7310 second display function, "" to leave "NONE"
    std::vector<std::string> boxes;     // coefficient box texts, top first
    const char* commands;               // expected, '|' between lines
    // Expected value of flags slot 0 afterwards; across every row it is 1 exactly when the range
    // index is 0, the AUTO entry, and 0 for any other range.
    int autoRangeFlag;
};

// gtest prints a parameter through this overload in failure output and parameter listings, so only
// the case name appears instead of a dump of the struct.
void PrintTo(const SubmitCase& c, std::ostream* out) { *out << c.name; }

class SubmitSequence : public ::testing::TestWithParam<SubmitCase> {};

TEST_P(SubmitSequence, SendsExactlyTheseCommands) {
    const SubmitCase& c = GetParam();
    SimulatedBench bench(c.bench);
    bench.flags.set(0, 7);  // neither 0 nor 1: Submit must write it
    bench.choose(c.function, c.range, c.resolution);
    // The first character decides: an empty string leaves the second display as choose set it, and
    // any other text is picked as the second function.
    if (*c.second) bench.chooseSecond(c.second);
    // Boxes are filled from index 0 upward; boxes past c.boxes.size() keep whatever choose left in
    // them.
    for (std::size_t i = 0; i < c.boxes.size(); ++i) bench.form().coefficientBoxes[i].text = c.boxes[i];
    // Clearing here limits the comparison below to the commands ApplySettings itself sends, not
    // the ones used to set up the bench.
    bench.sent.clear();

    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::Done);
    EXPECT_EQ(bench.sent, Lines(c.commands));
    // gtest evaluates the streamed message only when the expectation fails, so front() is reached
    // only when prompts holds at least one entry.
    EXPECT_TRUE(bench.prompter.prompts.empty()) << bench.prompter.prompts.front().text;
    EXPECT_EQ(bench.flags.get(0), c.autoRangeFlag);
    // Every command sent must also have been accepted by the simulated meter; an empty error list
    // means none was rejected.
    EXPECT_EQ(bench.meterErrors(), std::vector<std::string>{});
}

// Worked numbers: row Rv7320DcVoltage10VSlow5Digits picks range 3, "10 Vdc", sent as 10 with
// twelve decimals, and resolution 3, where DigitsValues(false)[3] is "1", giving NPLC 1; the KOVA
// row picks resolution 2 and gets DigitsValues(true)[2], "0.2". Each RV-7310 row writes Function2,
// "NONE" unless a second display was chosen, while no RV-7320 row does; the RV-7320 sends its top
// AC range as 750 and the RV-7310 as 1000.
INSTANTIATE_TEST_SUITE_P(Cases, SubmitSequence, ::testing::Values(
    SubmitCase{"Rv7320DcVoltage10VSlow5Digits", kRv7320, 0, 3, 3, "", {},
               "CONF:VOLT:DC|func?|SENS:VOLT:DC:RANGE:AUTO 0|SENS:VOLT:DC:RANGE 10.000000000000|"
               "SENS:VOLT:DC:RANGE?|SENS:VOLT:DC:NPLC 1", 0},
    SubmitCase{"Rv7320DcVoltageAutoUsesTheShortFormOnlyHere", kRv7320, 0, 0, 0, "", {},
               "CONF:VOLT:DC|func?|SENS:VOLT:DC:RANG:AUTO 1|SENS:VOLT:DC:RANG:AUTO?|SENS:VOLT:DC:NPLC 0.02", 1},
    SubmitCase{"KovaDigits", "RV-7320,usb=K1,maker=KOVA", 4, 2, 2, "", {},
               "CONF:RES|func?|SENS:RES:RANGE:AUTO 0|SENS:RES:RANGE 1000.000000000000|SENS:RES:RANGE?|"
               "SENS:RES:NPLC 0.2", 0},
    SubmitCase{"Rv7320DcRatioUsesTheDcVoltageSettings", kRv7320, 12, 4, 5, "", {},
               "CONF:VOLT:RAT|func?|SENS:VOLT:DC:RANGE:AUTO 0|SENS:VOLT:DC:RANGE 100.000000000000|"
               "SENS:VOLT:DC:RANGE?|SENS:VOLT:DC:NPLC 10", 0},
    SubmitCase{"Rv7320DcRatioAuto", kRv7320, 12, 0, 1, "", {},
               "CONF:VOLT:RAT|func?|SENS:VOLT:DC:RANG:AUTO 1|SENS:VOLT:DC:RANG:AUTO?|SENS:VOLT:DC:NPLC 0.1", 1},
    SubmitCase{"Rv7310DcRatioHasItsOwnCommands", kRv7310, 12, 2, 8, "", {},
               "CONF:VOLT:RAT|func?|SENS:VOLT:DC:RAT:RANGE:AUTO 0|SENS:VOLT:DC:RAT:RANGE 1.000000000000|"
               "SENS:VOLT:DC:RAT:RANGE?|Function2 \"NONE\"|SENS:VOLT:DC:RAT:NPLC 10", 0},
    SubmitCase{"Rv7310DcRatioAuto", kRv7310, 12, 0, 0, "", {},
               "CONF:VOLT:RAT|func?|SENS:VOLT:DC:RAT:RANGE:AUTO 1|SENS:VOLT:DC:RAT:RANGE:AUTO?|"
               "Function2 \"NONE\"|SENS:VOLT:DC:RAT:NPLC 0.001", 1},
    SubmitCase{"Rv7320AcVoltage750AcceptsTheMetersThousand", kRv7320, 2, 5, 1, "", {},
               "CONF:VOLT:AC|func?|SENS:VOLT:AC:RANGE:AUTO 0|SENS:VOLT:AC:RANGE 750.000000000000|"
               "SENS:VOLT:AC:RANGE?|SENS:DET:BAND 20", 0},
    SubmitCase{"Rv7310AcVoltage750IsSentAsThousand", kRv7310, 2, 5, 2, "", {},
               "CONF:VOLT:AC|func?|SENS:VOLT:AC:RANGE:AUTO 0|SENS:VOLT:AC:RANGE 1000.000000000000|"
               "SENS:VOLT:AC:RANGE?|Function2 \"NONE\"|SENS:DET:BAND 200", 0},
    SubmitCase{"Rv7320FrequencyWithAGateTime", kRv7320, 6, 3, 2, "", {},
               "CONF:FREQ|func?|SENS:FREQ:volt:rang 10.0|SENS:freq:APER 1", 0},
    // Period's gate time goes to period's own setting.
    SubmitCase{"Rv7310PeriodAutoWritesTheGateTimeTwice", kRv7310, 7, 0, 0, "", {},
               "CONF:PER|func?|SENS:PER:volt:rang:auto on|SENS:per:APER 0.01|Function2 \"NONE\"|SENS:per:APER 0.01", 1},
    SubmitCase{"Rv7320TemperatureWithUserCoefficients", kRv7320, 10, 7, 1, "", {"0.00385", "0.1", "1.5", "100"},
               "CONF:TEMP|func?|SENS:TEMP:RTD:TYPE USER|SENS:TEMP:RTD:TYPE?|"
               "SENS:TEMP:RTD:ALPH 0.003850000000000|SENS:TEMP:RTD:BETA 0.100000000000000|"
               "SENS:TEMP:RTD:DELT 1.500000000000000|SENS:TEMP:RTD:RZER 100.000000000000000|SENS:UNIT F|SENS:UNIT?", 0},
    SubmitCase{"Rv7310TemperatureWithSprtdCoefficients", kRv7310, 10, 6, 2, "",
               {"25.5", "-0.0001", "-1e-5", "0.5", "-0.25", "0"},
               "CONF:TEMP|func?|SENS:TEMP:RTD:TYPE SPRTD|SENS:TEMP:RTD:TYPE?|SENS:TEMP:SPRTD:RZER 25.500000000000000|"
               "SENS:TEMP:SPRTD:A4 -0.000100000000000|SENS:TEMP:SPRTD:B4 -0.000010000000000|"
               "SENS:TEMP:SPRTD:Ax 0.500000000000000|SENS:TEMP:SPRTD:Bx -0.250000000000000|"
               "SENS:TEMP:SPRTD:Cx 0.000000000000000|SENS:UNIT K|SENS:UNIT?|Function2 \"NONE\"|SENS:UNIT K", 0},
    SubmitCase{"Rv7320ThermocoupleTypeFromItsOwnList", kRv7320, 11, 1, 0, "", {},
               "CONF:TCOUPLE|func?|SENS:TCO:TYPE J|SENS:TCO:TYPE?|SENS:UNIT C|SENS:UNIT?", 0},
    SubmitCase{"Rv7310ThermocoupleTypeB", kRv7310, 11, 7, 1, "", {},
               "CONF:TCOUPLE|func?|SENS:TCO:TYPE B|SENS:TCO:TYPE?|SENS:UNIT F|SENS:UNIT?|Function2 \"NONE\"|SENS:UNIT F", 0},
    SubmitCase{"Rv7310CapacitanceHasNoResolution", kRv7310, 13, 4, -1, "", {},
               "CONF:CAP|func?|SENS:CAP:RANGE:AUTO 0|SENS:CAP:RANGE 0.000001000000|SENS:CAP:RANGE?|Function2 \"NONE\"", 0},
    SubmitCase{"ContinuityOnlyConfigures", kRv7310, 8, 0, -1, "", {}, "CONF:CONT|func?", 1},
    SubmitCase{"DiodeOnlyConfigures", kRv7320, 9, 0, -1, "", {}, "CONF:DIODE|func?", 1},
    SubmitCase{"Rv7310DcCurrentWithASecondDisplay", kRv7310, 1, 5, 9, "CURR FREQ", {},
               "CONF:CURR:DC|func?|SENS:CURR:DC:RANGE:AUTO 0|SENS:CURR:DC:RANGE 10.000000000000|SENS:CURR:DC:RANGE?|"
               "Function2 \"FREQ:CURR\"|FREQ:CURR:range:auto ON|FREQ:aper 0.01|SENS:CURR:DC:NPLC 100", 0},
    SubmitCase{"Rv7310DcCurrentBelowOneAmpereChecksTheSecondDisplayFirst", kRv7310, 1, 1, 6, "", {},
               "func2?|CONF:CURR:DC|func?|SENS:CURR:DC:RANGE:AUTO 0|SENS:CURR:DC:RANGE 0.010000000000|"
               "SENS:CURR:DC:RANGE?|Function2 \"NONE\"|SENS:CURR:DC:NPLC 1", 0}));

// A range below one ampere combined with a second display is raised to 1 Adc with an Ok prompt
// captioned "RV-DESK", and Submit still finishes as Done rather than stopping.
TEST(SubmitDcCurrentRule, ASecondDisplayMovesTheRangeToOneAmpereWithAMessage) {
    SimulatedBench bench(kRv7310);
    bench.choose(1, 2, 0);  // "100m Adc"
    bench.chooseSecond("ACV");
    bench.sent.clear();
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::Done);
    ASSERT_EQ(bench.prompter.prompts.size(), 1u);
    EXPECT_EQ(bench.prompter.prompts[0].text, "The DCI range must set between 1A and 10A.\n");
    EXPECT_EQ(bench.prompter.prompts[0].caption, "RV-DESK");
    EXPECT_EQ(bench.prompter.prompts[0].buttons, ui::PromptButtons::Ok);
    // The form's range box is changed as well, so the next Submit starts from "1 Adc" rather than
    // the entry the user picked.
    EXPECT_EQ(bench.form().range.selectedText(), "1 Adc");
    // Resolution index 0 becomes NPLC 0.001 and "ACV" is sent as "VOLT:AC"; no func2? query comes
    // first when a second display was chosen, unlike the RV-7310 DC current row with an empty
    // second display.
    EXPECT_EQ(bench.sent, Lines("CONF:CURR:DC|func?|SENS:CURR:DC:RANGE:AUTO 0|SENS:CURR:DC:RANGE 1.000000000000|"
                                "SENS:CURR:DC:RANGE?|Function2 \"VOLT:AC\"|VOLT:AC:range:auto ON|"
                                "DETector:BANDwidth 3|SENS:CURR:DC:NPLC 0.001"));
    // direct queries the meter outside the session, confirming that the second display written by
    // Submit is what the meter now holds.
    EXPECT_EQ(bench.direct("func2?\n"), "\"VOLT:AC\"");
}

// With no second display picked, Submit first asks func2?, switches the meter's own second display
// off before configuring, and later writes Function2 "NONE" once more.
TEST(SubmitDcCurrentRule, WithoutASecondDisplayChosenTheMetersOneIsSwitchedOffFirst) {
    SimulatedBench bench(kRv7310);
    // Setting the meter's second display directly stands for a state left by another program; the
    // sent.clear below keeps this command out of the comparison.
    bench.direct("Function2 \"TCO\"\n");
    bench.choose(1, 0, 6);  // "AUTO"
    bench.sent.clear();
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::Done);
    EXPECT_EQ(bench.sent, Lines("func2?|func2 \"NONE\"|CONF:CURR:DC|func?|SENS:CURR:DC:RANG:AUTO 1|"
                                "SENS:CURR:DC:RANG:AUTO?|Function2 \"NONE\"|SENS:CURR:DC:NPLC 1"));
    // Turning the meter's second display off raises no prompt, unlike the range move in the
    // previous check.
    EXPECT_TRUE(bench.prompter.prompts.empty());
}

// A meter that answers one read-back wrongly: Submit stops right after that
// query with the check's message, and what was written stays in the meter.
struct FailedCheck {
    // One read-back made to fail: the query whose reply is replaced, the wrong reply, and the
    // message the prompt must show.
    const char* name;
    const char* bench;
    int function;
    int range;
    int resolution;
    // Written with its trailing newline, as used both as the wrongReply key and as the expected
    // last entry of bench.sent.
    const char* query;
    const char* reply;
    const char* message;
};

// Prints only the case name in gtest output, as for SubmitCase.
void PrintTo(const FailedCheck& c, std::ostream* out) { *out << c.name; }

class SubmitCheck : public ::testing::TestWithParam<FailedCheck> {};

// A refused Submit sends nothing after the failing query, shows exactly one prompt with an empty
// caption and Ok/Cancel buttons, and returns Refused.
TEST_P(SubmitCheck, StopsAtTheFirstFailedReadBack) {
    const FailedCheck& c = GetParam();
    SimulatedBench bench(c.bench);
    bench.choose(c.function, c.range, c.resolution);
    // wrongReply replaces the simulated meter's answer for this exact query string only; every
    // other query gets its normal reply.
    bench.wrongReply[c.query] = c.reply;
    bench.sent.clear();

    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::Refused);
    ASSERT_FALSE(bench.sent.empty());
    EXPECT_EQ(bench.sent.back(), c.query);
    ASSERT_EQ(bench.prompter.prompts.size(), 1u);
    EXPECT_EQ(bench.prompter.prompts[0].text, c.message);
    EXPECT_EQ(bench.prompter.prompts[0].caption, "");
    // Failed read-backs use Ok/Cancel with no caption, in contrast to the single Ok prompt
    // captioned "RV-DESK" of the DC current rule.
    EXPECT_EQ(bench.prompter.prompts[0].buttons, ui::PromptButtons::OkCancel);
}

// Row RatioAutoRange shows that a quoted "0" fails the auto-range check just as a bare "0" does in
// row AutoRange, and row RangeNotANumber shows that a reply that does not parse as a number fails
// the range check.
INSTANTIATE_TEST_SUITE_P(Checks, SubmitCheck, ::testing::Values(
    FailedCheck{"Function", kRv7320, 0, 3, 0, "func?\n", "\"CURR\"", "Shift FUNCTION error.Try again."},
    FailedCheck{"AutoRange", kRv7320, 4, 0, 0, "SENS:RES:RANG:AUTO?\n", "0", "Shift AUTO RANGE error. Try again."},
    FailedCheck{"RatioAutoRange", kRv7310, 12, 0, 0, "SENS:VOLT:DC:RAT:RANGE:AUTO?\n", "\"0\"",
                "Shift AUTO RANGE error. Try again."},
    FailedCheck{"Range", kRv7310, 4, 2, 0, "SENS:RES:RANGE?\n", "+1.00000000E+04", "Shift RANGE error. Try again."},
    FailedCheck{"RangeNotANumber", kRv7320, 0, 1, 0, "SENS:VOLT:DC:RANGE?\n", "ERR", "Shift RANGE error. Try again."},
    // Only an RV-7320 is known to report its 750 V range as 1000; an RV-7310
    // answering 750 to the 1000 it was sent did not take it.
    FailedCheck{"Rv7310AcVoltage750", kRv7310, 2, 5, 0, "SENS:VOLT:AC:RANGE?\n", "+7.50000000E+02",
                "Shift RANGE error. Try again."},
    FailedCheck{"Sensor", kRv7320, 10, 3, 0, "SENS:TEMP:RTD:TYPE?\n", "PT100",
                "Converting data error\xEF\xBC\x8C" "please retry"},
    // An RV-7320 must answer the letter itself; an RV-7310 may wrap it.
    FailedCheck{"Rv7320ThermocoupleType", kRv7320, 11, 2, 0, "SENS:TCO:TYPE?\n", "\"K\"",
                "Shift TCopule TYPE error. Try again."},
    FailedCheck{"Unit", kRv7310, 11, 0, 1, "SENS:UNIT?\n", "C", "Shift UNIT error. Try again."}));

// The same quoted "K" that the RV-7320 row Rv7320ThermocoupleType refuses passes here, because an
// RV-7310 reply only has to contain the type letter.
TEST(SubmitCheck, AnRv7310AcceptsAThermocoupleReplyThatContainsTheType) {
    SimulatedBench bench(kRv7310);
    bench.choose(11, 0, 0);  // "K"
    bench.wrongReply["SENS:TCO:TYPE?\n"] = "\"K\"";
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::Done);
    EXPECT_TRUE(bench.prompter.prompts.empty());
}

// Commands sent before the failed check are not undone: the function and the range stay set in the
// meter, and the integration time still holds its earlier value.
TEST(SubmitCheck, AFailedCheckLeavesWhatWasWrittenInTheMeter) {
    SimulatedBench bench(kRv7320);
    bench.choose(4, 3, 5);  // 2W, "10K ohm", "Slow 6 Digits"
    // The meter was sent 10K ohm, so a reply of "0" fails the range comparison.
    bench.wrongReply["SENS:RES:RANGE?\n"] = "0";
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::Refused);
    // These reads go straight to the meter with direct, so they do not depend on the session's own
    // view of it.
    EXPECT_EQ(bench.direct("func?\n"), "\"RES\"");
    EXPECT_EQ(bench.direct("RES:range?\n"), "+1.00000000E+04");
    EXPECT_EQ(bench.direct("SENS:RES:NPLC?\n"), "+1.00000000E+00");  // the resolution step never ran
    EXPECT_EQ(bench.flags.get(0), 0);
}

// A meter answering with garbage stops Submit at the first read-back, so only the configure
// command and func? are sent.
TEST(SubmitFaults, AMeterSendingGarbageFailsTheFunctionCheck) {
    SimulatedBench bench(kRv7320);
    bench.choose(0, 0, 0);
    sim::Faults faults;
    faults.garbage = true;
    // Faults are attached to the resource name of the first listed device, which is the meter the
    // session talks to.
    bench.backend->setFaults(bench.link->devices()[0].resourceName, faults);
    // Preset to 1 so the check at the end can show the flag is left untouched when the function
    // check fails.
    bench.flags.set(0, 1);
    bench.sent.clear();
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::Refused);
    EXPECT_EQ(bench.sent, Lines("CONF:VOLT:DC|func?"));
    EXPECT_EQ(bench.prompter.texts(), std::vector<std::string>{"Shift FUNCTION error.Try again."});
    EXPECT_EQ(bench.flags.get(0), 1);  // the flag is only set once the function is confirmed
}

// A meter that never answers makes ApplySettings return NoAnswer with a "Check Device Connection"
// prompt, not Refused with a check message.
TEST(SubmitFaults, ASilentMeterIsReportedNotPassedOverInSilence) {
    SimulatedBench bench(kRv7320, 150);
    bench.choose(0, 0, 0);
    sim::Faults faults;
    faults.silent = true;
    bench.backend->setFaults(bench.link->devices()[0].resourceName, faults);
    bench.sent.clear();
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::NoAnswer);
    EXPECT_EQ(bench.sent, Lines("CONF:VOLT:DC|func?"));
    EXPECT_EQ(bench.prompter.texts(), std::vector<std::string>{"Check Device Connection"});
}

// Three kinds of incomplete selection each return NoSelection with no command sent and no prompt
// shown; choose between them restores a valid selection so each case differs from it in one box
// only.
TEST(SubmitSelection, WithoutAFunctionOrRangeNothingIsSent) {
    SimulatedBench bench(kRv7320);
    bench.choose(0, 0, 0);
    bench.sent.clear();
    bench.form().functions.selected = -1;
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::NoSelection);
    bench.choose(0, 0, 0);
    bench.form().range.selected = -1;
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::NoSelection);
    bench.choose(0, 0, 0);
    bench.form().resolution.selected = 6;  // past the digits list
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::NoSelection);
    // Checked once after all three attempts, so none of them may have sent anything.
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_TRUE(bench.prompter.prompts.empty());
}

// An empty identity lists only the placeholder line; selecting it still counts as no meter, even
// with a function selected.
TEST(SubmitSelection, NoMeterListedMeansNothingToSubmit) {
    SimulatedBench bench("");
    EXPECT_EQ(bench.form().devices.entries, std::vector<std::string>{"No Device Connected"});
    bench.form().devices.selected = 0;  // the "No Device Connected" line
    bench.form().functions.selected = 0;
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::NoSelection);
    EXPECT_TRUE(bench.sent.empty());
}

} // namespace
