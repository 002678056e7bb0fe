// What the range and resolution boxes offer for each function on each model.
#include "desk/settings/FunctionBoxes.h"
#include "desk/settings/ResolutionChoices.h"

#include <gtest/gtest.h>

namespace {

using namespace desk;
using namespace desk::settings;
using Entries = std::vector<std::string>;

// Expected state of both boxes after FillFunctionBoxes for one model and function row: label text,
// entries and whether each box is enabled.
struct Boxes {
    ModelClass model;
    int row;
    std::string rangeLabel;
    Entries range;
    bool rangeEnabled;
    std::string resolutionLabel;
    Entries resolution;
    bool resolutionEnabled;
};

void PrintTo(const Boxes& b, std::ostream* out) {
    *out << (b.model == ModelClass::Rv7310 ? "RV-7310" : "RV-7320") << " row " << b.row;
}

class FunctionBoxesTest : public ::testing::TestWithParam<Boxes> {};

// The range box always ends on entry 0; the resolution box ends on entry 0, or on -1 when it has
// no entries.
TEST_P(FunctionBoxesTest, FillsBothBoxesWithTheFirstEntrySelected) {
    const Boxes& b = GetParam();
    SettingsForm form;
    // Leftovers of the function shown before must go.
    form.range.entries = {"old"};
    form.resolution.entries = {"old"};
    FillFunctionBoxes(form, b.row, b.model);
    EXPECT_EQ(form.rangeLabel.text, b.rangeLabel);
    EXPECT_EQ(form.range.entries, b.range);
    EXPECT_EQ(form.range.selected, 0);
    EXPECT_EQ(form.range.enabled, b.rangeEnabled);
    EXPECT_EQ(form.resolutionLabel.text, b.resolutionLabel);
    EXPECT_EQ(form.resolution.entries, b.resolution);
    // An empty resolution list leaves nothing selected, so -1 stands for no selection.
    EXPECT_EQ(form.resolution.selected, b.resolution.empty() ? -1 : 0);
    EXPECT_EQ(form.resolution.enabled, b.resolutionEnabled);
}

// Order matters: entry i here corresponds to index i of DigitsValues, which the Submit and fetch
// checks rely on.
const Entries kDigits = {"Fast 4 Digits", "Slow 4 Digits", "Fast 5 Digits", "Slow 5 Digits", "Fast 6 Digits", "Slow 6 Digits"};
const Entries kPlc = {"0.001 PLC", "0.006 PLC", "0.02 PLC", "0.06 PLC", "0.2 PLC",
                      "0.6 PLC",   "1 PLC",     "2 PLC",    "10 PLC",   "100 PLC"};
const Entries kVoltsDc = {"AUTO", "100m Vdc", "1 Vdc", "10 Vdc", "100 Vdc", "1000 Vdc"};
const Entries kVoltsAc = {"AUTO", "100m Vac", "1 Vac", "10 Vac", "100 Vac", "750 Vac"};
const Entries kGates = {"0.01 Sec", "0.1 Sec", "1 Sec"};
const Entries kSensors = {"PT100", "D100", "F100", "PT385", "PT3916", "NTCT", "SPRTD", "USER"};
constexpr auto R20 = ModelClass::Rv7320;
constexpr auto R10 = ModelClass::Rv7310;

// Rows 8 and 9 offer only a disabled AUTO and an empty, disabled resolution box; capacitance keeps
// an enabled range box with no resolution; the RV-7310 adds "10 Adc" to DC current, and the two
// models list thermocouple types in different orders and sets.
INSTANTIATE_TEST_SUITE_P(Functions, FunctionBoxesTest, ::testing::Values(
    Boxes{R20, 0, "Range", kVoltsDc, true, "Resolution", kDigits, true},
    Boxes{R10, 0, "Range", kVoltsDc, true, "Resolution", kPlc, true},
    Boxes{R20, 1, "Range", {"AUTO", "10m Adc", "100m Adc", "1 Adc", "3 Adc"}, true, "Resolution", kDigits, true},
    Boxes{R10, 1, "Range", {"AUTO", "10m Adc", "100m Adc", "1 Adc", "3 Adc", "10 Adc"}, true, "Resolution", kPlc, true},
    Boxes{R20, 2, "Range", kVoltsAc, true, "Filter", {"Slow", "Medium", "Fast"}, true},
    Boxes{R10, 3, "Range", {"AUTO", "1 Aac", "3 Aac", "10 Aac"}, true, "Filter", {"3 HZ", "20 HZ", "200 HZ"}, true},
    Boxes{R20, 5, "Range", {"AUTO", "100 ohm", "1K ohm", "10K ohm", "100K ohm", "1M ohm", "10M ohm", "100M ohm"},
          true, "Resolution", kDigits, true},
    Boxes{R20, 6, "Range", kVoltsAc, true, "Aperture", kGates, true},
    Boxes{R10, 7, "Range", kVoltsAc, true, "Aperture", kGates, true},
    Boxes{R20, 8, "", {"AUTO"}, false, "", {}, false},
    Boxes{R10, 9, "", {"AUTO"}, false, "", {}, false},
    Boxes{R20, 10, "Sensor", kSensors, true, "Unit", {"\xC2\xB0 C", "\xC2\xB0 F", "K"}, true},
    Boxes{R10, 10, "Sensor", kSensors, true, "Unit", {"C", "F", "K"}, true},
    Boxes{R20, 11, "Sensor", {"E", "J", "K", "N", "R", "S", "T"}, true, "Unit", {"\xC2\xB0 C", "\xC2\xB0 F", "K"}, true},
    Boxes{R10, 11, "Sensor", {"K", "J", "R", "S", "T", "E", "N", "B"}, true, "Unit", {"C", "F", "K"}, true},
    Boxes{R20, 12, "Range", kVoltsDc, true, "Resolution", kDigits, true},
    Boxes{R10, 13, "Range", {"AUTO", "1 nF", "10 nF", "100 nF", "1 uF", "10 uF", "100 uF", "1 mF", "10 mF"}, true,
          "", {}, false}));

// Rows 2, 6 and 7 all use the AC volts list, whose entry 5 is "750 Vac"; its value is 750 for an
// RV-7320 and 1000 for an RV-7310.
TEST(SettingsTable, SendsTheTopAcRangeAs750ToAnRv7320And1000ToAnRv7310) {
    for (int row : {2, 6, 7}) {
        const auto& settings = SettingsTable()[static_cast<std::size_t>(row)];
        EXPECT_EQ(settings.choicesFor(R20)[5].value, 750) << row;
        EXPECT_EQ(settings.choicesFor(R10)[5].value, 1000) << row;
    }
}

// The RV-7320 has 13 function rows and the RV-7310 has 14, and the model class comes from the
// second field of the identity string.
TEST(SettingsTable, ConfigureNamesAndFunctionCounts) {
    EXPECT_EQ(SettingsTable()[9].configureName, "DIODE");
    EXPECT_EQ(SettingsTable()[11].configureName, "TCOUPLE");
    EXPECT_EQ(SettingsTable()[12].configureName, "VOLT:RAT");
    EXPECT_EQ(FunctionCountOf(R20), 13);
    EXPECT_EQ(FunctionCountOf(R10), 14);
    EXPECT_EQ(ModelClassOf("RIVO,RV-7310,S1,1.0"), R10);
    EXPECT_EQ(ModelClassOf("RIVO,RV-7320,S1,1.0"), R20);
}

// The KOVA digits list differs at each index except 0 and 4; a KOVA identity is recognised only
// when the maker field comes first, so "KOVA" in a later field does not count.
TEST(ResolutionValues, DigitsOfTheKovaVariantDiffer) {
    EXPECT_EQ(std::vector<std::string_view>(DigitsValues(false).begin(), DigitsValues(false).end()),
              (std::vector<std::string_view>{"0.02", "0.1", "0.1", "1", "1", "10"}));
    EXPECT_EQ(std::vector<std::string_view>(DigitsValues(true).begin(), DigitsValues(true).end()),
              (std::vector<std::string_view>{"0.02", "1", "0.2", "10", "10", "100"}));
    EXPECT_TRUE(IsKovaIdentity("KOVA,RV-7320,1,1"));
    EXPECT_FALSE(IsKovaIdentity("RIVO,RV-7320,KOVA,1"));
}

} // namespace
