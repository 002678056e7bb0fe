/*
 * Builds a folder holding started records, an empty slot, a file that is not a database, and a
 * database with tables but no start-date row. It then checks how records are listed from it.
 * `ListStartedRecords` labels only started records, including one with no readings. It reports the
 * bad file by record number and skips the database without a date row. `ListAllSlots` gives ten
 * labels with the caller's prefix and dates only for started slots. Reading labels must neither
 * create slot files nor leave journals open.
 */
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordWriter.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

namespace {

using records_test::SetClock;
using testing_support::TempFolder;

// Record 1 started with readings, 2 an empty slot, 3 junk, 4 a database
// without a date row, 5 started without readings, 10 started later.
class RecordListingTest : public ::testing::Test {
protected:
    // Records are started under a fixed clock so that their labels carry known dates.
    void SetUp() override {
        start(1, {2024, 5, 17, 14, 3, 9}, 3);
        // The junk is written under the record-3 file name, long enough that the engine can
        // examine a header and reject the file as a database.
        dir.write("DBfile_DB3.db", "junk that is not a database, long enough to have a header....................");
        db::Connection c;
        db::OpenOptions o;
        o.mode = db::OpenMode::Create;
        // Record 4 is created by hand with both tables but no rows. It is therefore a valid
        // database that was never started.
        ASSERT_TRUE(c.open(desk::RecordFilePath(dir.path(), 4), o));
        ASSERT_TRUE(c.execute("CREATE TABLE read(read_value REAL, read_value_2ND REAL, read_time DATETIME)"));
        ASSERT_TRUE(c.execute("CREATE TABLE read_date(r_date DATETIME)"));
        start(5, {2023, 12, 31, 23, 59, 58}, 0);
        start(10, {2025, 2, 3, 4, 5, 6}, 1);
    }
    // Starts record n through the writer, with the clock set to `when` so the stored start date is
    // known. It then appends `readings` readings numbered from 0, with no second value and no
    // extra data.
    void start(int n, desk::LocalDateTime when, int readings) {
        SetClock clock{when};
        desk::RecordWriter w;
        ASSERT_TRUE(desk::OpenRecordForWriting(w, dir.path(), n, clock.clock()).ok());
        for (int i = 0; i < readings; ++i) ASSERT_TRUE(desk::AppendReading(w, i, std::nullopt, {}).ok());
    }
    TempFolder dir;
};

TEST_F(RecordListingTest, StartedRecordsAreListedAndABadFileIsReportedBesideThem) {
    // Labels put twelve spaces after the number and then the start date as yy / mm / dd -- hh : mm
    // : ss. Record 4 appears neither among the labels nor among the problems.
    desk::RecordListing listing = desk::ListStartedRecords(dir.path());
    std::vector<std::string> labels;
    for (const auto& r : listing.records) labels.push_back(std::to_string(r.number) + ":" + r.label);
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "1:Record 1            ( 24 / 05 / 17 -- 14 : 03 : 09 )",
                          "5:Record 5            ( 23 / 12 / 31 -- 23 : 59 : 58 )",
                          "10:Record 10            ( 25 / 02 / 03 -- 04 : 05 : 06 )",
                      }));
    ASSERT_EQ(listing.problems.size(), 1u);
    // A problem starts with "Record 3: " and carries the engine's reason after it.
    EXPECT_EQ(listing.problems[0].rfind("Record 3: ", 0), 0u) << listing.problems[0];
    EXPECT_NE(listing.problems[0].find("file is not a database"), std::string::npos);
}

TEST_F(RecordListingTest, AllTenSlotsForTheDialogsThatShowThemAll) {
    std::vector<std::string> problems;
    // The problems list is optional. With it, the bad record 3 is still reported while its slot
    // shows just the prefixed name.
    const auto slots = desk::ListAllSlots(dir.path(), "DBSfile", &problems);
    ASSERT_EQ(slots.size(), 10u);
    EXPECT_EQ(slots[0], "DBSfile 1            ( 24 / 05 / 17 -- 14 : 03 : 09 )");
    EXPECT_EQ(slots[1], "DBSfile 2");
    EXPECT_EQ(slots[2], "DBSfile 3");
    EXPECT_EQ(slots[3], "DBSfile 4");
    EXPECT_EQ(slots[8], "DBSfile 9");
    EXPECT_EQ(slots[9], "DBSfile 10            ( 25 / 02 / 03 -- 04 : 05 : 06 )");
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(desk::ListAllSlots(dir.path(), "Record")[1], "Record 2");
}

TEST_F(RecordListingTest, ReadingALabelLeavesNoFileOpenOrMade) {
    // Every slot is read, including empty slots 2 and 6 to 9.
    for (int n = 1; n <= 10; ++n) desk::ReadRecordLabel(dir.path(), n);
    // Readers open read-only: no empty slot was created, and every connection
    // was closed, so the writer's journal files are gone again.
    for (int n : {2, 6, 7, 8, 9}) EXPECT_FALSE(desk::RecordExists(desk::RecordFilePath(dir.path(), n))) << n;
    for (int n : {1, 5, 10}) EXPECT_FALSE(desk::RecordExists(desk::RecordFilePath(dir.path(), n) + "-wal")) << n;
}

TEST_F(RecordListingTest, AStartDateThatIsNotADateIsReported) {
    db::Connection c;
    ASSERT_TRUE(c.open(desk::RecordFilePath(dir.path(), 5)));
    // The start date is replaced with text that is not a date, so reading the label must fail and
    // quote the stored text.
    ASSERT_TRUE(c.execute("UPDATE read_date SET r_date = ?1", {db::Value("yesterday")}));
    c.close();
    auto label = desk::ReadRecordLabel(dir.path(), 5);
    EXPECT_FALSE(label.value.has_value());
    EXPECT_NE(label.error.find("\"yesterday\" is not a date"), std::string::npos) << label.error;
}

} // namespace
