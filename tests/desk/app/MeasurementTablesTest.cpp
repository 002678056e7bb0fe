/*
 * Checks the two lookup tables the code indexes by row: FunctionTable, whose fourteen rows pair a
 * SCPI root with a label and a range unit, and DivisionTable, whose filled rows 0 to 40 pair a
 * label with a factor. FindFunctionRow is tested as an exact-match search over the FunctionTable
 * roots. DivisionTable is read through operator[], which clamps any index to the filled rows, and
 * through rows(), which also exposes the empty spare slots.
 */
#include "desk/app/MeasurementTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using desk::DivisionTable;
using desk::FunctionTable;

// Rows are compared position by position, so inserting or reordering a row fails here even if
// every value is still present somewhere in the table.
TEST(FunctionTable, RowsInTheirFixedOrder) {
    struct Row {
        const char* root;
        const char* label;
        const char* unit;
    };
    // DIOD, TEMP, TCO, VOLT:RAT and CAP have an empty range unit, while FREQ and PER carry VAC and
    // CONT carries Ohm.
    const Row expected[] = {
        {"VOLT:DC", "DCV", "VDC"},   {"CURR:DC", "DCI", "ADC"}, {"VOLT:AC", "ACV", "VAC"},
        {"CURR:AC", "ACI", "AAC"},   {"RES", "2W", "Ohm"},      {"FRES", "4W", "Ohm"},
        {"FREQ", "FREQ", "VAC"},     {"PER", "PERIOD", "VAC"},  {"CONT", "CONT", "Ohm"},
        {"DIOD", "DIOD", ""},        {"TEMP", "TEMP", ""},      {"TCO", "TCOUPL", ""},
        {"VOLT:RAT", "DC Ratio", ""}, {"CAP", "CAP", ""},
    };
    // ASSERT rather than EXPECT, so a size mismatch stops the test before the loop indexes past
    // the shorter list.
    ASSERT_EQ(FunctionTable.size(), std::size(expected));
    for (std::size_t row = 0; row < FunctionTable.size(); ++row) {
        EXPECT_EQ(FunctionTable[row].scpiRoot, expected[row].root) << "row " << row;
        EXPECT_EQ(FunctionTable[row].label, expected[row].label) << "row " << row;
        EXPECT_EQ(FunctionTable[row].rangeUnit, expected[row].unit) << "row " << row;
    }
}

// The lookup is an exact, case-sensitive comparison of the whole string. Lowercase text and a
// trailing newline also miss, so trimming and case are the caller's job as well.
TEST(FunctionTable, FindsARowByItsExactScpiRoot) {
    EXPECT_EQ(desk::FindFunctionRow("VOLT:DC"), 0);
    EXPECT_EQ(desk::FindFunctionRow("FRES"), 5);  // not taken for "RES"
    EXPECT_EQ(desk::FindFunctionRow("RES"), 4);
    EXPECT_EQ(desk::FindFunctionRow("VOLT:RAT"), 12);
    EXPECT_EQ(desk::FindFunctionRow("CAP"), 13);
    // The caller completes "VOLT" to "VOLT:DC" and strips quotes; the table does not guess.
    for (const char* reply : {"VOLT", "volt:dc", "\"VOLT:DC\"", "", "VOLT:DC\n"})
        EXPECT_EQ(desk::FindFunctionRow(reply), std::nullopt) << reply;
}

// Row 0 is the coarsest step: "20000" has factor 1/20000 = 5e-05. Row 40 is the finest: "1 n" is
// 1e-9, so its factor is 1e9. The default row is pinned at 13, the "1" row with factor 1.0.
TEST(DivisionTable, KnownRows) {
    EXPECT_EQ(DivisionTable[0].label, "20000");
    EXPECT_EQ(DivisionTable[0].factor, 5e-05);
    EXPECT_EQ(DivisionTable[desk::kDefaultDivisionRow].label, "1");
    EXPECT_EQ(DivisionTable[desk::kDefaultDivisionRow].factor, 1.0);
    EXPECT_EQ(desk::kDefaultDivisionRow, 13);
    EXPECT_EQ(DivisionTable[14].label, "500m");
    EXPECT_EQ(DivisionTable[23].label, "500 u");
    EXPECT_EQ(DivisionTable[40].label, "1 n");
    EXPECT_EQ(DivisionTable[40].factor, 1e9);
}

// Out-of-range indexes return a reference to an edge row instead of failing. Anything below 0,
// INT_MIN included, gives row 0, and anything above 40, INT_MAX included, gives row 40. Comparing
// addresses shows it is the same element, not a copy of it.
TEST(DivisionTable, IndexesAreClampedToTheFilledRows) {
    for (int row : {-5, -1, std::numeric_limits<int>::min()}) EXPECT_EQ(&DivisionTable[row], &DivisionTable[0]) << row;
    for (int row : {41, 80, 99, std::numeric_limits<int>::max()})
        EXPECT_EQ(&DivisionTable[row], &DivisionTable[40]) << row;
}

// rows() exposes all 81 slots, unlike operator[], which stops at 40. Slots 41 to 80 hold an empty
// label and a 0.0 factor.
TEST(DivisionTable, RoomBeyondRow40StaysEmpty) {
    ASSERT_EQ(DivisionTable.rows().size(), 81u);
    for (std::size_t row = 41; row < 81; ++row) {
        EXPECT_TRUE(DivisionTable.rows()[row].label.empty()) << row;
        EXPECT_EQ(DivisionTable.rows()[row].factor, 0.0) << row;
    }
}

// Every factor is 1 / the label's value, where "m" is 1e-3, " u" 1e-6 and
// " n" 1e-9 (micro and nano with a blank before the letter, milli without);
// the steps get finer with every row.
TEST(DivisionTable, EachFactorIsTheInverseOfItsLabel) {
    // Starting at 0 lets row 0's positive factor pass the strictly-increasing check.
    double previous = 0;
    for (int row = 0; row <= desk::kLastDivisionRow; ++row) {
        const std::string label(DivisionTable[row].label);
        double scale = 1;
        std::string number = label;
        if (label.ends_with(" n")) scale = 1e-9, number = label.substr(0, label.size() - 2);
        else if (label.ends_with(" u")) scale = 1e-6, number = label.substr(0, label.size() - 2);
        else if (label.ends_with("m")) scale = 1e-3, number = label.substr(0, label.size() - 1);
        ASSERT_FALSE(number.empty()) << "row " << row;
        // Only digits may remain once the suffix is cut, so an unknown or misspaced suffix fails
        // here instead of being read by stod. For example, "2 m" leaves "2 ", which holds a blank.
        ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << "row " << row << " \"" << label << "\"";
        const double value = std::stod(number) * scale;
        // Worked case, row 23: "500 u" leaves "500" with scale 1e-6, so the value is 5e-4, and the
        // factor must be 2000 for the product to be 1 within 1e-12.
        EXPECT_NEAR(DivisionTable[row].factor * value, 1.0, 1e-12) << "row " << row << " \"" << label << "\"";
        EXPECT_GT(DivisionTable[row].factor, previous) << "row " << row;
        previous = DivisionTable[row].factor;
    }
}

} // namespace
