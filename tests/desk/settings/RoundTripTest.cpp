// What Submit writes, Get reads back into the same selections: every range
// entry of every function on both models, against simulated meters, read by
// a dialog session opened afresh.
#include "SimulatedBench.h"
#include "desk/settings/ResolutionChoices.h"
#include "desk/settings/SecondDisplay.h"

#include <gtest/gtest.h>

namespace {

using namespace settings_test;
using namespace desk;
using namespace desk::settings;

// A meter to test: the bench description handed to SimulatedBench, its model class, and the kova
// flag passed on to ResolutionValues.
struct Meter {
    const char* name;
    const char* bench;
    ModelClass model;
    bool kova;
};

// The Kova entry shares the Rv7320 model class and differs only in its bench text and kova flag,
// so its resolution lists can differ from those of the plain Rv7320.
const Meter kMeters[] = {
    {"Rv7320", kRv7320, ModelClass::Rv7320, false},
    {"Kova", "RV-7320,usb=K1,maker=KOVA", ModelClass::Rv7320, true},
    {"Rv7310", kRv7310, ModelClass::Rv7310, false},
};

// Valid coefficients that differ from the meter's own.
const std::vector<std::string> kUserBoxes = {"0.00391", "0.25", "1.75", "250"};
// Six values for SPRTD and four for USER, matching the number of coefficient boxes each sensor
// shows in the dialog.
const std::vector<std::string> kSprtdBoxes = {"99.5", "-0.5", "0.25", "0.001", "-0.002", "0.75"};

// Entries that share a value with an earlier one read back as that one.
int FirstWithSameValue(std::span<const std::string_view> values, int index) {
    // Gives -1 when there are no values, matching the -1 resolution chosen for a function without
    // a resolution box. Otherwise, for values {"a","b","a"} and index 2, the earlier "a" at 0 is
    // returned.
    if (values.empty()) return -1;
    for (int i = 0; i < index; ++i)
        if (values[static_cast<std::size_t>(i)] == values[static_cast<std::size_t>(index)]) return i;
    return index;
}

struct MeterFunction {
    Meter meter;
    int function;
};

void PrintTo(const MeterFunction& m, std::ostream* out) { *out << m.meter.name << " row " << m.function; }

// One parameter for each function row up to FunctionCountOf the meter's model, for all three
// meters.
std::vector<MeterFunction> EveryFunctionOfEveryMeter() {
    std::vector<MeterFunction> all;
    for (const Meter& meter : kMeters)
        for (int function = 0; function < FunctionCountOf(meter.model); ++function) all.push_back({meter, function});
    return all;
}

class MainRoundTrip : public ::testing::TestWithParam<MeterFunction> {};

TEST_P(MainRoundTrip, EveryRangeEntryComesBack) {
    const auto& [meter, function] = GetParam();
    SimulatedBench bench(meter.bench);
    // An empty list means the function has no resolution box.
    const auto values = ResolutionValues(ResolutionKindOf(function), meter.model, meter.kova);
    // The number of range entries comes from the settings table's choices for this model.
    const int ranges = static_cast<int>(SettingsTable()[static_cast<std::size_t>(function)].choicesFor(meter.model).size());
    for (int range = 0; range < ranges; ++range) {
        // The resolution steps along with the range; for example, 3 values over 5 ranges pick 0,
        // 1, 2, 0, 1, so every value is written without a nested loop.
        const int resolution = values.empty() ? -1 : range % static_cast<int>(values.size());
        bench.choose(function, range, resolution);
        const auto sensor = CoefficientSensorOf(function, range);
        // The Sprtd values are also picked when the sensor is None; they are then used only by the
        // visibility check further down, which expects every box hidden.
        const auto& boxes = sensor == CoefficientSensor::User ? kUserBoxes : kSprtdBoxes;
        if (sensor != CoefficientSensor::None)
            for (std::size_t i = 0; i < boxes.size(); ++i) bench.form().coefficientBoxes[i].text = boxes[i];
        // A copy taken before Submit, so the texts of what was chosen are still at hand after the
        // session reads back.
        const SettingsForm chosen = bench.form();
        ASSERT_EQ(bench.session->ApplySettings(), SubmitOutcome::Done) << "range " << range;
        // front() is only evaluated when the assertion fails, which is exactly when the prompt
        // list is non-empty.
        ASSERT_TRUE(bench.prompter.prompts.empty()) << bench.prompter.prompts.front().text;
        EXPECT_EQ(bench.meterErrors(), std::vector<std::string>{}) << "range " << range;

        // A new session reads the meter, so every selection checked below comes from the meter and
        // not from the form that submitted.
        const auto reader = bench.reopen();
        const SettingsForm& read = reader->form();
        EXPECT_EQ(bench.meterErrors(), std::vector<std::string>{}) << "reading range " << range;
        SCOPED_TRACE(chosen.functions.selectedText() + " / " + chosen.range.selectedText());
        EXPECT_EQ(read.functions.selected, function);
        EXPECT_EQ(read.range.selected, range);
        // The meter reports a value, not a list position, so a duplicate value reads back as its
        // first entry.
        EXPECT_EQ(read.resolution.selected, FirstWithSameValue(values, resolution));
        for (std::size_t i = 0; i < kCoefficientCount; ++i) {
            // Box i must be shown exactly when the range has a coefficient sensor and i is below
            // that sensor's number of values.
            EXPECT_EQ(read.coefficientBoxes[i].visible, i < boxes.size() && sensor != CoefficientSensor::None);
            if (read.coefficientBoxes[i].visible) {
                EXPECT_EQ(read.coefficientBoxes[i].text, boxes[i]);
            }
        }
        // Flag 0 must be 1 exactly when the submitted range entry reads "AUTO".
        EXPECT_EQ(bench.flags.get(0), chosen.range.selectedText() == "AUTO" ? 1 : 0);
    }
}

// Names each case after the meter and row, such as "Rv7320Row0".
INSTANTIATE_TEST_SUITE_P(Functions, MainRoundTrip, ::testing::ValuesIn(EveryFunctionOfEveryMeter()),
                         [](const auto& info) {
                             return std::string(info.param.meter.name) + "Row" + std::to_string(info.param.function);
                         });

// The RV-7310's second display: every second function each main function
// allows, with each of its range entries.
class SecondRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(SecondRoundTrip, EverySecondFunctionAndRangeComesBack) {
    const int function = GetParam();
    SimulatedBench bench(kRv7310);
    // AllowedSecondFunctions is keyed by the main function's English list text, not by its row.
    const std::string main(SettingsTable()[static_cast<std::size_t>(function)].listText);
    const auto allowed = AllowedSecondFunctions(main);
    ASSERT_TRUE(allowed.has_value());
    // The main function on its last range (an RV-7310 refuses DC current
    // below 1 A with a second display); for TEMP a sensor without coefficients.
    const int mainRange =
        function == 10 ? 4 : static_cast<int>(SettingsTable()[static_cast<std::size_t>(function)].choicesFor(ModelClass::Rv7310).size()) - 1;
    // Row 13, which is CAP in the RV-7310 list, has no resolution box, so it is chosen with -1;
    // every other row is chosen with its second entry.
    const int mainResolution = function == 13 ? -1 : 1;
    for (std::string_view second : *allowed) {
        // NONE has no range or resolution to write, so it has nothing to send round.
        if (second == "NONE") continue;
        const auto ranges = SecondRangeEntries(second);
        // The resolution kind is looked up from the command of the second function whose display
        // text matches.
        const auto kind = SecondResolutionKindOf(SecondFunctionByDisplay(second)->command);
        const auto resolutions = SecondResolutionEntries(kind);
        for (std::size_t range = 0; range < ranges.size(); ++range) {
            // The same stepping as in the main test: the resolution index cycles as the range
            // advances.
            const int resolution = resolutions.empty() ? -1 : static_cast<int>(range % resolutions.size());
            // The main function is chosen again before the second display on every pass, since
            // choosing a main function refills the second function list.
            bench.choose(function, mainRange, mainResolution);
            bench.chooseSecond(std::string(second), static_cast<int>(range), resolution);
            const SettingsForm chosen = bench.form();
            ASSERT_EQ(bench.session->ApplySettings(), SubmitOutcome::Done);
            ASSERT_TRUE(bench.prompter.prompts.empty()) << bench.prompter.prompts.front().text;
            EXPECT_EQ(bench.meterErrors(), std::vector<std::string>{}) << second << ' ' << range;

            const auto reader = bench.reopen();
            const SettingsForm& read = reader->form();
            EXPECT_EQ(bench.meterErrors(), std::vector<std::string>{}) << "reading " << second << ' ' << range;
            SCOPED_TRACE(main + " + " + std::string(second) + " / " + chosen.secondRange.selectedText());
            EXPECT_EQ(read.functions.selected, function);
            EXPECT_EQ(read.range.selected, mainRange);
            EXPECT_EQ(read.secondFunction.selectedText(), second);
            // The TEMP/TCOUPL pair has no range of its own: it shows the main unit.
            if (chosen.secondRange.visible) {
                EXPECT_EQ(read.secondRange.selected, static_cast<int>(range));
            }
            EXPECT_EQ(read.secondRange.visible, chosen.secondRange.visible);
            // Frequency and period keep a gate time each: the main function's
            // never overwrites the second display's.
            EXPECT_EQ(read.secondResolution.selected, resolution);
            EXPECT_EQ(read.resolution.selected, chosen.resolution.selected);
        }
    }
}

// Rows 8, 9 and 12 are not listed; each listed row must have an allowed list, or the test stops at
// its ASSERT_TRUE.
INSTANTIATE_TEST_SUITE_P(MainFunctions, SecondRoundTrip, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 13));

} // namespace
