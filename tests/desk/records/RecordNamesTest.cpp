/*
 * Checks the pure naming helpers. These are record labels and parsing them back to a number,
 * record file paths, the two marker values, and the text form used to store dates and times. A
 * label uses a two-digit year, so 2100 shows as "00". Only numbers 1 to 10 parse back; any text
 * that is not a label gives nullopt.
 */
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordTime.h"

#include <gtest/gtest.h>

namespace {

using desk::LocalDateTime;

// Both a started label and an empty-slot label must parse back to the same number for every slot
// from 1 to 10.
TEST(RecordLabel, EveryRecordNumberGivesTheLabelAndParsesBackToItself) {
    const LocalDateTime started{2024, 5, 17, 14, 3, 9};
    for (int n = 1; n <= 10; ++n) {
        const std::string label = desk::RecordLabel(n, started);
        EXPECT_EQ(label, "Record " + std::to_string(n) + "            ( 24 / 05 / 17 -- 14 : 03 : 09 )");
        EXPECT_EQ(desk::ParseRecordNumber(label), n) << label;
        EXPECT_EQ(desk::ParseRecordNumber(desk::EmptySlotLabel(n)), n);
    }
    // A different prefix changes only the name part; the date part stays the same.
    EXPECT_EQ(desk::RecordLabel(3, {2009, 1, 2, 3, 4, 5}, "DBSfile"),
              "DBSfile 3            ( 09 / 01 / 02 -- 03 : 04 : 05 )");
    EXPECT_EQ(desk::RecordLabel(10, {2100, 12, 31, 23, 59, 59}),
              "Record 10            ( 00 / 12 / 31 -- 23 : 59 : 59 )");
}

// Texts from the dialogs' own prompts also reach the parser, so they must give no number rather
// than an error.
TEST(RecordLabel, TextsThatAreNotLabelsGiveNoNumber) {
    const char* notLabels[] = {
        "",                          // no selection
        "Record",                    // too short
        "Record 0",                  // below the first record
        "Record 11",                 // above the last
        "Record 12            ( 24 / 05 / 17 -- 14 : 03 : 09 )",
        "Record -1",
        "Record x",
        "Please select a record.",   // the chart's prompt
        "No records were found.",
    };
    for (const char* text : notLabels) EXPECT_EQ(desk::ParseRecordNumber(text), std::nullopt) << '"' << text << '"';
    // The two characters are read the old way: digits up to the first other one.
    EXPECT_EQ(desk::ParseRecordNumber("Record 7x"), 7);
    EXPECT_EQ(desk::ParseRecordNumber("Record 01"), 1);
}

// Record files are named "DBfile_DB" plus the number and ".db" inside the folder, with no
// zero-padding for 10.
TEST(RecordNames, FileNamesAndMarkers) {
    EXPECT_EQ(desk::RecordFilePath("/data/DB", 3), "/data/DB/DBfile_DB3.db");
    EXPECT_EQ(desk::RecordFilePath("/data/DB", 10), "/data/DB/DBfile_DB10.db");
    // The overload marker and the "no second value" marker are exact doubles, compared with ==.
    EXPECT_EQ(desk::OverloadValue, 9.9e37);
    EXPECT_EQ(desk::NoSecondValue, 9.9e21);
}

// Stored date-times use "YYYY-MM-DD HH:MM:SS"; a "T" separator is also accepted on reading.
// `OnZeroDate` attaches a bare time of day to 1899-12-30. Missing parts, months or hours out of
// range, fractions, other separators and non-digits are refused.
TEST(RecordTime, StoredTextRoundTripsAndOddTextIsRefused) {
    const LocalDateTime t{2024, 5, 17, 14, 3, 9};
    EXPECT_EQ(desk::FormatStoredDateTime(t), "2024-05-17 14:03:09");
    EXPECT_EQ(desk::ParseStoredDateTime("2024-05-17 14:03:09"), t);
    EXPECT_EQ(desk::ParseStoredDateTime("2024-05-17T14:03:09"), t);
    EXPECT_EQ(desk::FormatStoredDateTime(desk::OnZeroDate({7, 8, 9})), "1899-12-30 07:08:09");
    for (const char* odd : {"", "14:03:09", "2024-05-17", "2024-13-17 14:03:09", "2024-05-17 24:03:09",
                            "2024-05-17 14:03:09.5", "2024/05/17 14:03:09", "20x4-05-17 14:03:09"})
        EXPECT_EQ(desk::ParseStoredDateTime(odd), std::nullopt) << odd;
}

} // namespace
