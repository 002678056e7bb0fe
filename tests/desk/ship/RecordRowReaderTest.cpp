#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordRowReader.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/db/Connection.h"
#include "support/TempFolder.h"
#include "support/UnstampedRecord.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempFolder;

desk::LocalDateTime Start() { return {2026, 3, 17, 14, 3, 9}; }

// Reads beside a writer that holds the record (and its lock) open.
TEST(RecordRowReader, ReadsCommittedRowsAfterAPositionBesideTheWriter) {
    TempFolder folder;
    testing_support::MakeUnstampedRecordFile(desk::RecordFilePath(folder.path(), 2));
    desk::RecordWriter writer;
    ASSERT_TRUE(desk::OpenRecordForWriting(writer, folder.path(), 2, Start).ok());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(desk::AppendReading(writer, i, i == 1 ? std::nullopt : std::optional<double>(i * 10),
                                        {14, 3, 10 + i})
                        .ok());

    desk::RecordRowReader reader;
    ASSERT_TRUE(reader.Open(desk::RecordFilePath(folder.path(), 2)).ok());
    EXPECT_FALSE(reader.hasStamp());
    auto read = reader.ReadAfter(2, 2);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value.started, Start());
    EXPECT_FALSE(read.value.meter);
    EXPECT_EQ(read.value.lastPosition, 5);
    ASSERT_EQ(read.value.rows.size(), 2u);
    EXPECT_EQ(read.value.rows[0].position, 3);
    EXPECT_EQ(read.value.rows[0].value, 2.0);
    EXPECT_EQ(read.value.rows[0].secondValue, 20.0);
    EXPECT_EQ(read.value.rows[0].time, (desk::TimeOfDay{14, 3, 12}));
    EXPECT_FALSE(read.value.rows[0].stampMs);
    EXPECT_EQ(reader.ReadAfter(0, 10).value.rows.at(1).secondValue, desk::NoSecondValue);

    // A row another connection has not committed yet is not seen.
    db::Connection other;
    ASSERT_TRUE(other.open(desk::RecordFilePath(folder.path(), 2)));
    ASSERT_TRUE(other.beginImmediate());
    ASSERT_TRUE(other.execute("INSERT INTO read VALUES (99, 99, '1899-12-30 14:04:00')"));
    EXPECT_EQ(reader.ReadAfter(5, 10).value.rows.size(), 0u);
    ASSERT_TRUE(other.commit());
    read = reader.ReadAfter(5, 10);
    ASSERT_EQ(read.value.rows.size(), 1u);
    EXPECT_EQ(read.value.rows[0].value, 99.0);
    EXPECT_EQ(read.value.lastPosition, 6);
}

TEST(RecordRowReader, GivesTheStampAndTheMeterWhenTheRecordKeepsThem) {
    TempFolder folder;
    const std::string path = desk::RecordFilePath(folder.path(), 1);
    testing_support::MakeUnstampedRecordFile(path);
    {
        desk::RecordWriter writer;
        ASSERT_TRUE(desk::OpenRecordForWriting(writer, folder.path(), 1, Start).ok());
        ASSERT_TRUE(desk::AppendReading(writer, 1.5, std::nullopt, {14, 3, 9}).ok());
    }
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path));
        ASSERT_TRUE(c.execute("ALTER TABLE read ADD COLUMN read_stamp INTEGER"));
        ASSERT_TRUE(c.execute("ALTER TABLE read_date ADD COLUMN r_meter TEXT"));
        ASSERT_TRUE(c.execute("UPDATE read SET read_stamp = 1773756189123"));
        ASSERT_TRUE(c.execute("UPDATE read_date SET r_meter = 'RIVO,RV-7310,SIM10001,1.05'"));
    }
    desk::RecordRowReader reader;
    ASSERT_TRUE(reader.Open(path).ok());
    EXPECT_TRUE(reader.hasStamp());
    const auto read = reader.ReadAfter(0, 10);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value.meter, "RIVO,RV-7310,SIM10001,1.05");
    ASSERT_EQ(read.value.rows.size(), 1u);
    EXPECT_EQ(read.value.rows[0].stampMs, 1773756189123);
}

TEST(RecordRowReader, RefusesWhatIsNotARecord) {
    TempFolder folder;
    desk::RecordRowReader reader;
    EXPECT_NE(reader.Open(folder.file("missing.db")).error.find("does not exist"), std::string::npos);
    const std::string text = folder.write("DBfile_DB1.db", "not a database at all, just some text to read");
    EXPECT_FALSE(reader.Open(text).ok());
    {
        db::Connection c;
        db::OpenOptions o;
        o.mode = db::OpenMode::Create;
        ASSERT_TRUE(c.open(folder.file("other.db"), o));
        ASSERT_TRUE(c.execute("CREATE TABLE read(x)"));
    }
    const desk::RecordOutcome other = reader.Open(folder.file("other.db"));
    EXPECT_NE(other.error.find("not a record file"), std::string::npos) << other.error;
}

} // namespace
