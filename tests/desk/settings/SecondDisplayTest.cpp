// The RV-7310's second display: the boxes as the user picks, the commands
// Submit writes for them, and how they are read back from a meter.
#include "SimulatedBench.h"
#include "desk/settings/SecondDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace settings_test;
using namespace desk;
using namespace desk::settings;
using Entries = std::vector<std::string>;

// One range entry as the box shows it, with the parameter text Submit must write for it.
struct Rewrite {
    const char* entry;
    const char* parameter;
};

class RangeRewrite : public ::testing::TestWithParam<Rewrite> {};

// The cases show three rules. Unit words OHM, VAC and AAC are dropped with the trailing space
// kept. Plain "V" and "A" entries pass unchanged. A capacitance prefix becomes an exponent.
TEST_P(RangeRewrite, DropsUnitWordsAndWritesOutThePrefix) {
    EXPECT_EQ(SecondRangeParameter(GetParam().entry), GetParam().parameter);
}

// For example, "10K OHM" becomes 10 × 1000 and is written "10000 ", and "100n F" becomes "100E-9".
INSTANTIATE_TEST_SUITE_P(Entries, RangeRewrite, ::testing::Values(
    Rewrite{"1K OHM", "1000 "}, Rewrite{"100 OHM", "100 "}, Rewrite{"10K OHM", "10000 "},
    Rewrite{"1M OHM", "1000000 "}, Rewrite{"100M OHM", "100000000 "},
    Rewrite{"100 VAC", "100 "}, Rewrite{"750 VAC", "750 "}, Rewrite{"3 AAC", "3 "},
    Rewrite{"10 V", "10 V"}, Rewrite{"0.1 V", "0.1 V"}, Rewrite{"3 A", "3 A"},
    Rewrite{"1n F", "1E-9"}, Rewrite{"100n F", "100E-9"}, Rewrite{"1u F", "1E-6"}, Rewrite{"100u F", "100E-6"},
    Rewrite{"1m F", "1E-3"}, Rewrite{"10m F", "10E-3"}));

// A numeric reply to a manual range query, with the entry prefix it must name.
struct RangeReply {
    double value;
    const char* label;  // nullptr: no label
};

class RangeLabel : public ::testing::TestWithParam<RangeReply> {};

TEST_P(RangeLabel, NamesTheEntryAManualRangeReplySelects) {
    const auto label = SecondRangeLabel(GetParam().value);
    if (GetParam().label == nullptr) {
        // The streamed *label is only evaluated on failure, which is when a label came back.
        EXPECT_FALSE(label.has_value()) << *label;
    } else {
        // value_or keeps the failure message readable when no label comes back.
        EXPECT_EQ(label.value_or("<none>"), GetParam().label);
    }
}

// Labels are compared exactly: the kilo labels "1K" and "100K" carry no trailing space, and the
// others do.
INSTANTIATE_TEST_SUITE_P(Replies, RangeLabel, ::testing::Values(
    RangeReply{100, "100 "}, RangeReply{1000, "1K"}, RangeReply{1e5, "100K"}, RangeReply{1e6, "1M "},
    RangeReply{1e8, "100M "}, RangeReply{1e-9, "1n "}, RangeReply{1e-8, "10n "}, RangeReply{1e-7, "100n "},
    RangeReply{1e-6, "1u "}, RangeReply{1e-4, "100u "}, RangeReply{1e-3, "1m "}, RangeReply{1e-2, "10m "},
    RangeReply{0.1, "100m "},
    // Garbage: nothing a %d could hold, so no entry is named (the first is selected).
    RangeReply{1e300, nullptr}, RangeReply{std::numeric_limits<double>::infinity(), nullptr},
    RangeReply{std::nan(""), nullptr}));

TEST(SecondFunctionBoxes, AMainFunctionChangeOffersItsListWithNoneSelected) {
    SettingsForm form;
    // For DC Current the list has nine entries ending in NONE, which is selected, and only the
    // second function box is enabled until something else is picked.
    RefillSecondFunctions(form, "DC Current");
    EXPECT_EQ(form.secondFunction.entries,
              (Entries{"DCV", "ACV", "ACI", "FREQ", "PERIOD", "CURR FREQ", "CURR PERIOD", "TCOUPL", "NONE"}));
    EXPECT_EQ(form.secondFunction.selectedText(), "NONE");
    EXPECT_TRUE(form.secondFunction.enabled);
    EXPECT_FALSE(form.secondRange.enabled);
    EXPECT_FALSE(form.secondResolution.enabled);

    // A refill on the same form replaces the list rather than adding to it, as the shorter Period
    // and CAP lists show.
    RefillSecondFunctions(form, "Period");
    EXPECT_EQ(form.secondFunction.entries, (Entries{"DCV", "DCI", "ACV", "FREQ", "TCOUPL", "NONE"}));
    RefillSecondFunctions(form, "CAP");
    EXPECT_EQ(form.secondFunction.entries, (Entries{"TCOUPL", "NONE"}));
}

// These three main functions leave the second function list empty and all three second-display
// boxes disabled.
TEST(SecondFunctionBoxes, ContinuityDiodeAndDcRatioHaveNoSecondDisplay) {
    for (const char* main : {"Continuity", "Diode", "DC Ratio"}) {
        SettingsForm form;
        RefillSecondFunctions(form, main);
        EXPECT_TRUE(form.secondFunction.entries.empty()) << main;
        EXPECT_FALSE(form.secondFunction.enabled) << main;
        EXPECT_FALSE(form.secondRange.enabled) << main;
        EXPECT_FALSE(form.secondResolution.enabled) << main;
    }
}

// The expected result of picking one second function under one main function: the range entries
// and their label, whether the range box and label are shown, and the resolution label and
// entries.
struct Picked {
    const char* main;
    const char* second;
    Entries range;
    const char* rangeLabel;
    bool rangeShown;
    const char* resolutionLabel;
    Entries resolution;  // empty: box disabled
};

void PrintTo(const Picked& p, std::ostream* out) { *out << p.main << " + " << p.second; }

class SecondFunctionPicked : public ::testing::TestWithParam<Picked> {};

// Follows a user's order of steps: the list is filled for the main function, the second function
// is picked, and only then does SecondFunctionSelected fill the range and resolution boxes. The
// range box always starts enabled on entry 0.
TEST_P(SecondFunctionPicked, FillsTheRangeAndResolutionBoxes) {
    const Picked& p = GetParam();
    SettingsForm form;
    RefillSecondFunctions(form, p.main);
    form.secondFunction.select(form.secondFunction.find(p.second));
    SecondFunctionSelected(form, p.main);
    EXPECT_EQ(form.secondRange.entries, p.range);
    EXPECT_EQ(form.secondRange.selected, 0);
    EXPECT_TRUE(form.secondRange.enabled);
    EXPECT_EQ(form.secondRangeLabel.text, p.rangeLabel);
    EXPECT_EQ(form.secondRange.visible, p.rangeShown);
    EXPECT_EQ(form.secondRangeLabel.visible, p.rangeShown);
    EXPECT_EQ(form.secondResolution.entries, p.resolution);
    EXPECT_EQ(form.secondResolution.enabled, !p.resolution.empty());
    // The label is checked only where a resolution list exists, since the CAP case expects an
    // empty label.
    if (!p.resolution.empty()) {
        EXPECT_EQ(form.secondResolutionLabel.text, p.resolutionLabel);
    }
}

// The range box is hidden only for the TEMP and TCOUPL pair, in either order. DC Voltage with
// TCOUPL shows the same C/F/K list, labelled UNIT.
INSTANTIATE_TEST_SUITE_P(Choices, SecondFunctionPicked, ::testing::Values(
    Picked{"DC Current", "CURR FREQ", {"AUTO", "1 AAC", "3 AAC", "10 AAC"}, "RANGE", true, "GATE TIME (s)",
           {"0.01", "0.1", "1"}},
    Picked{"DC Voltage", "DCI", {"1 A", "3 A", "10 A"}, "RANGE", true, "NPLC",
           {"0.001", "0.006", "0.02", "0.06", "0.2", "0.6", "1", "2", "10", "100"}},
    Picked{"DC Voltage", "ACV", {"AUTO", "0.1 V", "1 V", "10 V", "100 V", "750 V"}, "RANGE", true, "BandWith (HZ)",
           {"3", "20", "200"}},
    Picked{"DC Voltage", "TCOUPL", {"C", "F", "K"}, "UNIT", true, "TYPE", {"B", "K", "J", "R", "S", "T", "E", "N"}},
    Picked{"TEMP", "TCOUPL", {"C", "F", "K"}, "UNIT", false, "TYPE", {"B", "K", "J", "R", "S", "T", "E", "N"}},
    Picked{"TCOUPL", "TEMP", {"C", "F", "K"}, "UNIT", false, "SENSOR",
           {"PT100", "D100", "F100", "PT385", "PT3916", "USER", "SPRTD", "NTCT"}},
    Picked{"TCOUPL", "CAP", {"AUTO", "1n F", "10n F", "100n F", "1u F", "10u F", "100u F", "1m F", "10m F"}, "RANGE",
           true, "", {}}));

// Picking RES first fills both boxes, so the test shows that a later NONE empties lists that had
// entries.
TEST(SecondFunctionBoxes, ChoosingNoneEmptiesAndDisablesTheOtherTwo) {
    SettingsForm form;
    RefillSecondFunctions(form, "TCOUPL");
    form.secondFunction.select(form.secondFunction.find("RES"));
    SecondFunctionSelected(form, "TCOUPL");
    form.secondFunction.select(form.secondFunction.find("NONE"));
    SecondFunctionSelected(form, "TCOUPL");
    EXPECT_TRUE(form.secondRange.entries.empty());
    EXPECT_TRUE(form.secondResolution.entries.empty());
    EXPECT_FALSE(form.secondRange.enabled);
    EXPECT_FALSE(form.secondResolution.enabled);
}

// The commands Submit writes for the second display, from the texts chosen.
struct Written {
    const char* main;
    const char* second;
    const char* range;
    const char* resolution;
    // The expected commands in the order sent, written as one '|'-joined string for Lines.
    const char* commands;
};

void PrintTo(const Written& w, std::ostream* out) { *out << w.main << " + " << w.second << ' ' << w.range; }

class SecondDisplayCommands : public ::testing::TestWithParam<Written> {};

// The sender records each command and replies with an empty string, so only what is written is
// checked.
TEST_P(SecondDisplayCommands, AreWrittenWithoutSensePrefix) {
    const Written& w = GetParam();
    SettingsForm form;
    RefillSecondFunctions(form, w.main);
    form.secondFunction.select(form.secondFunction.find(w.second));
    SecondFunctionSelected(form, w.main);
    form.secondRange.select(form.secondRange.find(w.range));
    form.secondResolution.select(form.secondResolution.find(w.resolution));
    std::vector<std::string> sent;
    ApplySecondDisplay(form, w.main, [&](const std::string& command) {
        sent.push_back(command);
        return std::string();
    });
    EXPECT_EQ(sent, Lines(w.commands));
}

// Worked cases. "3 AAC" is written as "FREQ:CURR:range 3 ", and AUTO becomes ":range:auto ON". ACV
// and ACI write their resolution as DETector:BANDwidth, while frequency and period write it as
// aper. CAP writes no resolution command. An empty second function under DC Ratio writes Function2
// "NONE", as NONE itself does.
INSTANTIATE_TEST_SUITE_P(Choices, SecondDisplayCommands, ::testing::Values(
    Written{"TCOUPL", "RES", "1K OHM", "2", "Function2 \"RES\"|RES:range 1000 |RES:nplc 2"},
    Written{"TCOUPL", "FRES", "100M OHM", "0.6", "Function2 \"FRES\"|FRES:range 100000000 |FRES:nplc 0.6"},
    Written{"DC Current", "CURR FREQ", "3 AAC", "0.1", "Function2 \"FREQ:CURR\"|FREQ:CURR:range 3 |FREQ:aper 0.1"},
    Written{"DC Current", "CURR PERIOD", "AUTO", "0.01",
            "Function2 \"PER:CURR\"|PER:CURR:range:auto ON|PER:aper 0.01"},
    Written{"DC Voltage", "FREQ", "100 VAC", "0.1", "Function2 \"FREQ:VOLT\"|FREQ:VOLT:range 100 |FREQ:aper 0.1"},
    Written{"AC Voltage", "PERIOD", "750 VAC", "1", "Function2 \"PER:VOLT\"|PER:VOLT:range 750 |PER:aper 1"},
    Written{"DC Current", "DCV", "10 V", "0.02", "Function2 \"VOLT\"|VOLT:range 10 V|VOLT:nplc 0.02"},
    Written{"DC Voltage", "DCI", "3 A", "10", "Function2 \"CURR\"|CURR:range 3 A|CURR:nplc 10"},
    Written{"DC Voltage", "ACV", "AUTO", "200", "Function2 \"VOLT:AC\"|VOLT:AC:range:auto ON|DETector:BANDwidth 200"},
    Written{"AC Current", "DCI", "1 A", "0.001", "Function2 \"CURR\"|CURR:range 1 A|CURR:nplc 0.001"},
    Written{"TCOUPL", "ACI", "10 A", "3", "Function2 \"CURR:AC\"|CURR:AC:range 10 A|DETector:BANDwidth 3"},
    Written{"TCOUPL", "CAP", "1u F", "", "Function2 \"CAP\"|CAP:range 1E-6"},
    Written{"TCOUPL", "CAP", "10m F", "", "Function2 \"CAP\"|CAP:range 10E-3"},
    Written{"DC Voltage", "TCOUPL", "C", "K", "Function2 \"TCO\"|UNIT C|TCO:TYPE K"},
    // The TEMP/TCOUPL pair shares the main function's unit: no unit command.
    Written{"TEMP", "TCOUPL", "F", "K", "Function2 \"TCO\"|TCO:TYPE K"},
    Written{"TCOUPL", "TEMP", "C", "SPRTD", "Function2 \"TEMP\"|TEMP:RTD:TYPE SPRTD"},
    Written{"Resistance(2W)", "NONE", "", "", "Function2 \"NONE\""},
    Written{"DC Ratio", "", "", "", "Function2 \"NONE\""}));

// Reading the second display back from a simulated RV-7310.
struct Loaded {
    const char* name;
    // Commands run on the simulated meter through bench.prepare before the dialog reads it.
    const char* meterSetup;
    const char* second;
    const char* range;       // "" when the box stays empty
    const char* resolution;  // "" when the box stays empty
    // Whether the second range box must be visible after the read.
    bool rangeShown;
};

void PrintTo(const Loaded& l, std::ostream* out) { *out << l.name; }

class SecondDisplayLoad : public ::testing::TestWithParam<Loaded> {};

// The meter is put into a state first, and then a full getSettings fills the form from it. The
// range box is enabled for every second function except NONE.
TEST_P(SecondDisplayLoad, SelectsWhatTheMeterShows) {
    const Loaded& l = GetParam();
    SimulatedBench bench(kRv7310);
    bench.prepare(l.meterSetup);
    bench.session->getSettings();
    const auto& form = bench.form();
    EXPECT_EQ(form.secondFunction.selectedText(), l.second);
    EXPECT_EQ(form.secondRange.selectedText(), l.range);
    EXPECT_EQ(form.secondResolution.selectedText(), l.resolution);
    EXPECT_EQ(form.secondRange.visible, l.rangeShown);
    EXPECT_EQ(form.secondRange.enabled, std::string(l.second) != "NONE");
}

// AutoDciSelectsTheFirst reads an auto range, which the DCI list cannot show, so its first entry
// "1 A" is selected. The last case reads VOLT:AC under a RES main function, which is not in RES's
// allowed list, so NONE is shown with empty boxes.
INSTANTIATE_TEST_SUITE_P(Meters, SecondDisplayLoad, ::testing::Values(
    Loaded{"ManualDciWithoutAuto", "CONF:VOLT:DC|Function2 \"CURR\"|CURR:range 3 A|CURR:nplc 10", "DCI", "3 A", "10", true},
    Loaded{"AutoDciSelectsTheFirst", "CONF:VOLT:DC|Function2 \"CURR\"|CURR:range:auto ON", "DCI", "1 A", "1", true},
    Loaded{"CurrentFrequency", "CONF:CURR:DC|Function2 \"FREQ:CURR\"|FREQ:CURR:range 3 |FREQ:aper 1",
           "CURR FREQ", "3 AAC", "1", true},
    Loaded{"ResistanceByLabel", "CONF:TCO|Function2 \"RES\"|RES:range 1000 |RES:nplc 0.2", "RES", "1K OHM", "0.2", true},
    Loaded{"HundredOhm", "CONF:TCO|Function2 \"FRES\"|FRES:range 100 ", "FRES", "100 OHM", "1", true},
    Loaded{"CapacitanceHasNoResolution", "CONF:TCO|Function2 \"CAP\"|CAP:range 10E-9", "CAP", "10n F", "", true},
    Loaded{"Ac750", "CONF:VOLT:DC|Function2 \"VOLT:AC\"|VOLT:AC:range 750 V|DETector:BANDwidth 200", "ACV", "750 V",
           "200", true},
    // The top AC-voltage range is reported as 1000 for frequency as well.
    Loaded{"Frequency750", "CONF:VOLT:AC|Function2 \"FREQ:VOLT\"|FREQ:VOLT:range 750 |FREQ:aper 0.01", "FREQ",
           "750 VAC", "0.01", true},
    Loaded{"ThermocoupleUnit", "CONF:VOLT:DC|Function2 \"TCO\"|UNIT F|TCO:TYPE B", "TCOUPL", "F", "B", true},
    Loaded{"TemperaturePairHidesTheRange", "CONF:TEMP|Function2 \"TCO\"|TCO:TYPE E", "TCOUPL", "C", "E", false},
    Loaded{"NotAllowedForTheMainFunctionShowsNone", "CONF:RES|Function2 \"VOLT:AC\"", "NONE", "", "", true}));

TEST(SecondDisplayLoad, AskAsTheMeterSpellsIt) {
    SimulatedBench bench(kRv7310);
    bench.prepare("CONF:FREQ|Function2 \"PER:VOLT\"|PER:VOLT:range 10 ");
    // Selecting row 6 first fills the second function list for a main function, as a user's choice
    // would, before the load is called directly.
    bench.session->functionSelected(6);
    std::vector<std::string> asked;
    // The sender forwards each query to the meter through bench.direct and records it. The queries
    // must use the meter's own "PER:VOLT" spelling and come in this order: function, auto flag,
    // range, aperture. The reply "10 " then selects "10 VAC".
    LoadSecondDisplay(bench.form(), "Frequency", [&](const std::string& c) {
        asked.push_back(c);
        return bench.direct(c);
    });
    EXPECT_EQ(asked, Lines("func2?|PER:VOLT:range:auto?|PER:VOLT:range?|PER:APERture?"));
    EXPECT_EQ(bench.form().secondRange.selectedText(), "10 VAC");
}

TEST(SecondDisplayLoad, GarbageRangeRepliesSelectTheFirstEntry) {
    SimulatedBench bench(kRv7310);
    bench.prepare("CONF:TCO|Function2 \"RES\"|RES:range 1000 ");
    // Replaces only the reply to the range query with a value that SecondRangeLabel rejects, as
    // the 1e300 RangeLabel case shows.
    bench.wrongReply["RES:range?\n"] = "+1.0E+300";
    bench.session->getSettings();
    EXPECT_EQ(bench.form().secondFunction.selectedText(), "RES");
    // The function still reads as RES, and with no label named, the first range entry, AUTO, is
    // selected.
    EXPECT_EQ(bench.form().secondRange.selectedText(), "AUTO");
}

} // namespace
