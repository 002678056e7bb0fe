// R1C1 formulas into the A1 form files store, the helper names that keep long
// formulas within the writer's limit, and the references charts are given.
#include "platform/sheet/Address.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/FormulaEval.h"
#include "platform/sheet/NameSplit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace sheet;

struct R1C1Case {
    const char* r1c1;
    const char* a1;
};

class R1C1ToA1Table : public ::testing::TestWithParam<R1C1Case> {};

// Each case converts one R1C1 formula and compares the whole A1 text.
TEST_P(R1C1ToA1Table, Converts) { EXPECT_EQ(R1C1ToA1(GetParam().r1c1), GetParam().a1); }

INSTANTIATE_TEST_SUITE_P(
    Formulas, R1C1ToA1Table,
    ::testing::Values(
        R1C1Case{"=Data!R6C6", "=Data!$F$6"},
        R1C1Case{"=R1C1", "=$A$1"},
        R1C1Case{"=r2c27", "=$AA$2"},
        R1C1Case{"=Data!R2C1:R9C3", "=Data!$A$2:$C$9"},
        R1C1Case{"=R1048576C16384", "=$XFD$1048576"},
        R1C1Case{"=R[1]C[1]+RC", "=B2+A1"},  // relative to A1
        R1C1Case{"=R3", "=$3:$3"},
        R1C1Case{"=C2", "=$B:$B"},
        R1C1Case{"=C2:C4", "=$B:$D"},
        R1C1Case{"=OFFSET(Data!R2C3,0,0,Data!DmmCount,1)", "=OFFSET(Data!$C$2,0,0,Data!DmmCount,1)"},
        R1C1Case{"=IF(Data!DmmisStripChart,OFFSET(Data!R2C1,Data!DmmCount-Data!DmmPoints,1,Data!DmmPoints,1),"
                 "OFFSET(Data!R2C1,0,1,Data!DmmCount,1))",
                 "=IF(Data!DmmisStripChart,OFFSET(Data!$A$2,Data!DmmCount-Data!DmmPoints,1,Data!DmmPoints,1),"
                 "OFFSET(Data!$A$2,0,1,Data!DmmCount,1))"},
        R1C1Case{"=Data!DmmPoints<=Data!DmmCount", "=Data!DmmPoints<=Data!DmmCount"},
        R1C1Case{"='My R1C1 sheet'!R1C2", "='My R1C1 sheet'!$B$1"},
        R1C1Case{"=\"R1C1\"&R1C1", "=\"R1C1\"&$A$1"},
        R1C1Case{"=Dmmy2Axis+R2D2+RC1X", "=Dmmy2Axis+R2D2+RC1X"},
        R1C1Case{"=ROUND(R1C1,2)", "=ROUND($A$1,2)"},
        R1C1Case{"=1E5+R1C1", "=1E5+$A$1"}));

TEST(R1C1ToA1, RefusesReferencesOutsideTheSheet) {
    // Row or column 0, one past the last row or column, a relative row above row 1 from A1, and an
    // unclosed string are each refused.
    for (const char* f : {"=R0C1", "=R1C0", "=R1048577C1", "=R1C16385", "=R[-1]C", "=\"open"}) {
        EXPECT_THROW(R1C1ToA1(f), AutomationError) << f;
    }
}

TEST(Address, ColumnLettersAndA1) {
    // Column letters count in base 26 with no zero digit: 27 is "AA" and 703 (26 + 676 + 1) is
    // "AAA".
    const std::map<int, std::string> letters{{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [n, s] : letters) EXPECT_EQ(ColumnLetters(n), s);
    ASSERT_TRUE(ParseA1("$B$7"));
    EXPECT_EQ(ParseA1("$B$7")->first.row, 7);
    EXPECT_EQ(ParseA1("A1:C3")->last.column, 3);
    // Row 0, a column past XFD and a range missing its row all fail to parse.
    EXPECT_FALSE(ParseA1("A0"));
    EXPECT_FALSE(ParseA1("XFE1"));
    EXPECT_FALSE(ParseA1("A1:B"));
    EXPECT_EQ(QuoteSheetName("Data"), "Data");
    EXPECT_EQ(QuoteSheetName("My data"), "'My data'");
    // An apostrophe in a quoted sheet name is doubled, and a name that reads as a cell reference,
    // such as "A1", is quoted.
    EXPECT_EQ(QuoteSheetName("Bob's"), "'Bob''s'");
    EXPECT_EQ(QuoteSheetName("A1"), "'A1'");
}

TEST(NameSplit, LongFormulaBecomesHelpersThatFit) {
    const DefinedFormula y{"DmmyAxis",
                           "=IF(Data!DmmisStripChart,OFFSET(Data!$A$2,Data!DmmCount-Data!DmmPoints,1,Data!DmmPoints,1),"
                           "OFFSET(Data!$A$2,0,1,Data!DmmCount,1))"};
    // The formula must exceed the 127-character limit for the split to happen.
    ASSERT_GT(y.formula.size(), 127u);
    // The lambda tells SplitLongFormula whether a helper name is already taken; here none is.
    const auto parts = SplitLongFormula(y, "Data!", 127, [](const std::string&) { return false; });
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "DmmyAxis_1");
    // The first OFFSET becomes helper DmmyAxis_1, and the IF then refers to it with the "Data!"
    // prefix.
    EXPECT_EQ(parts[0].formula, "=OFFSET(Data!$A$2,Data!DmmCount-Data!DmmPoints,1,Data!DmmPoints,1)");
    EXPECT_EQ(parts[1].name, "DmmyAxis");
    EXPECT_EQ(parts[1].formula, "=IF(Data!DmmisStripChart,Data!DmmyAxis_1,OFFSET(Data!$A$2,0,1,Data!DmmCount,1))");

    // A short limit splits recursively; a taken helper name is skipped.
    const auto tight = SplitLongFormula(y, "Data!", 60, [](const std::string& n) { return n == "DmmyAxis_1"; });
    for (const auto& p : tight) EXPECT_LE(p.formula.size(), 60u) << p.name << " " << p.formula;
    for (const auto& p : tight) EXPECT_NE(p.name, "DmmyAxis_1");
    // The original name is always the last part, after the helpers it refers to.
    EXPECT_EQ(tight.back().name, "DmmyAxis");

    const DefinedFormula fits{"DmmCount", "=Data!$F$6"};
    // A formula within the limit comes back as a single part.
    EXPECT_EQ(SplitLongFormula(fits, "Data!", 127, [](const std::string&) { return false; }).size(), 1u);
}

TEST(FormulaEval, StripChartNamesGiveTheirCells) {
    testing_support::TempFolder dir;
    Application app{ApplicationOptions{dir.file("p.json"), "16.0"}};
    Worksheet& ws = app.Workbooks().Add().Sheets().Item(1);
    ws.SetName("Data");
    // DmmCount is 50 and DmmPoints is 10, so DmmisStripChart is true and OFFSET(A2, 50 - 10, 1,
    // 10, 1) covers B42:B51.
    ws.Cells(6, 6).SetValue(50.0);  // readings
    ws.Cells(8, 6).SetValue(10.0);  // window
    ws.Range("F6").SetName("DmmCount");
    ws.Range("F8").SetName("DmmPoints");
    ws.Names().Add("DmmisStripChart", "=Data!DmmPoints<=Data!DmmCount");
    ws.Names().Add("DmmyAxis", "=IF(Data!DmmisStripChart,OFFSET(Data!R2C1,Data!DmmCount-Data!DmmPoints,1,"
                               "Data!DmmPoints,1),OFFSET(Data!R2C1,0,1,Data!DmmCount,1))");
    auto area = EvaluateReference(ws, "=Data!DmmyAxis");
    ASSERT_TRUE(area);
    EXPECT_EQ(AreaFormula(*area), "Data!$B$42:$B$51");
    // With a window of 80, 80 <= 50 is false, so the second OFFSET covers all 50 readings, B2:B51.
    ws.Cells(8, 6).SetValue(80.0);  // window wider than the data: all of it
    area = EvaluateReference(ws, "=Data!DmmyAxis");
    ASSERT_TRUE(area);
    EXPECT_EQ(AreaFormula(*area), "Data!$B$2:$B$51");
    EXPECT_EQ(AreaFormula(*EvaluateReference(ws, "=Data!R2C3:R9C3")), "Data!$C$2:$C$9");
    // With a count of 0 the height is 0, so no area results.
    ws.Cells(6, 6).SetValue(0.0);  // no readings yet: no cells
    EXPECT_FALSE(EvaluateReference(ws, "=Data!DmmyAxis"));
    // A name that refers to itself yields no area, as does a sheet that does not exist.
    ws.Names().Add("Loop", "=Data!Loop");
    EXPECT_FALSE(EvaluateReference(ws, "=Data!Loop"));
    EXPECT_FALSE(EvaluateReference(ws, "=Nowhere!A1"));
}

}  // namespace
