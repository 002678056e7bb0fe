/*
 * Tests for the record writer: opening record files 1 to 10 by number, appending readings, and how
 * failures are reported. Each test gets a fresh temporary folder and a settable clock from the
 * fixture, and opens through the fixture's `open` helper. The tests then inspect the written file
 * through separate connections (`OpenForCheck`, `RowCount`), the label and listing readers, or the
 * sqlite3 shell. Some tests plant files in the folder, hold locks or remove permissions to check
 * that errors come back as text. A record that is deleted while it is being written must be
 * noticed within `kMovedCheckPeriod`.
 */
#include "desk/records/store/MultipleReadings.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordQueries.h"
#include "desk/records/store/RecordWriter.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using records_test::OpenForCheck;
using records_test::RowCount;
using records_test::SetClock;
using testing_support::ReadBytes;
using testing_support::TempFolder;

// Every test uses its own temporary folder and a fixed clock that a test may reset between opens.
class RecordWriterTest : public ::testing::Test {
protected:
    std::string folder() const { return dir.path(); }
    std::string path(int n) const { return desk::RecordFilePath(folder(), n); }
    // Opens record `n` in the fixture folder, stamped by the fixture clock; `busyMs` sets how long
    // the engine waits on a lock held by another connection before it gives up.
    desk::OpenRecordResult open(desk::RecordWriter& w, int n, int busyMs = 1000) {
        desk::RecordWriterOptions options;
        options.busyTimeoutMs = busyMs;
        return desk::OpenRecordForWriting(w, folder(), n, clock.clock(), options);
    }
    TempFolder dir;
    SetClock clock;
};

// One row of the `read` table as the engine returns it, so a test can check both the stored number
// and the stored time text.
struct Row {
    db::Value value, second, time;
};

// Reads through a connection separate from the writer's, so only rows already committed to the
// file are seen.
std::vector<Row> readRows(const std::string& path) {
    std::vector<Row> rows;
    db::Connection c = OpenForCheck(path);
    for (db::ResultSet rs = c.query("SELECT read_value, read_value_2ND, read_time FROM read"); !rs.isEnd();
         rs.moveNext())
        rows.push_back({rs.field(0), rs.field(1), rs.field(2)});
    return rows;
}

TEST_F(RecordWriterTest, ANewRecordHasTheTwoTablesAndTheStartDate) {
    desk::RecordWriter w;
    desk::OpenRecordResult opened = open(w, 3);
    ASSERT_TRUE(opened.ok()) << opened.error;
    EXPECT_FALSE(opened.existed);
    EXPECT_TRUE(w.isOpen());
    EXPECT_EQ(w.recordNumber(), 3);
    EXPECT_EQ(w.path(), path(3));
    w.Close();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(w.path(), "");

    db::Connection c = OpenForCheck(path(3));
    std::vector<std::string> columns;
    // Lists every column of every table as "table.column TYPE", sorted by table name and then by
    // column order, so that an unexpected table or column makes the comparison fail.
    for (db::ResultSet rs = c.query("SELECT m.name, p.name, p.type FROM sqlite_schema m, pragma_table_info(m.name) p "
                                    "WHERE m.type = 'table' ORDER BY m.name, p.cid");
         !rs.isEnd(); rs.moveNext())
        columns.push_back(rs.field(0).text() + "." + rs.field(1).text() + " " + rs.field(2).text());
    EXPECT_EQ(columns, (std::vector<std::string>{"read.read_value REAL", "read.read_value_2ND REAL",
                                                 "read.read_time DATETIME", "read.read_stamp INTEGER",
                                                 "read_date.r_date DATETIME"}));
    db::ResultSet date = c.query("SELECT r_date FROM read_date");
    // The start date is the fixture clock's time at opening.
    EXPECT_EQ(date.field("r_date").text(), "2024-05-17 14:03:09");
    EXPECT_EQ(RowCount(path(3), "read_date"), 1);
}

TEST_F(RecordWriterTest, ReopeningKeepsEarlierRowsAppendsAfterThemAndRefreshesTheStartDate) {
    desk::RecordWriter w;
    ASSERT_TRUE(open(w, 2).ok());
    ASSERT_TRUE(desk::AppendReading(w, 1.0, std::nullopt, {10, 0, 1}).ok());
    ASSERT_TRUE(desk::AppendReading(w, 2.0, 0.5, {10, 0, 2}).ok());
    w.Close();
    // The label shows the start date with a two-digit year: 2024-05-17 14:03:09 becomes "24 / 05 /
    // 17 -- 14 : 03 : 09".
    EXPECT_EQ(desk::ReadRecordLabel(folder(), 2).value, "Record 2            ( 24 / 05 / 17 -- 14 : 03 : 09 )");

    // A later clock time shows whether reopening rewrites the start date.
    clock.now = {2025, 1, 2, 8, 9, 10};
    desk::OpenRecordResult again = open(w, 2);
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_TRUE(again.existed);
    ASSERT_TRUE(desk::AppendReading(w, 3.0, std::nullopt, {11, 0, 0}).ok());
    w.Close();

    const auto rows = readRows(path(2));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value.toDouble(), 1.0);
    EXPECT_EQ(rows[1].value.toDouble(), 2.0);
    EXPECT_EQ(rows[2].value.toDouble(), 3.0);
    // Only the time of day is kept, on the engine's zero date: {11, 0, 0} is stored as "1899-12-30
    // 11:00:00".
    EXPECT_EQ(rows[2].time.text(), "1899-12-30 11:00:00");
    // Reopening replaces the single start-date row; it does not add a second one.
    EXPECT_EQ(RowCount(path(2), "read_date"), 1);
    EXPECT_EQ(desk::ReadRecordLabel(folder(), 2).value, "Record 2            ( 25 / 01 / 02 -- 08 : 09 : 10 )");
}

TEST_F(RecordWriterTest, ValuesAndMarkersAreStoredExactlyAndTimesOnTheZeroDate) {
    desk::RecordWriter w;
    ASSERT_TRUE(open(w, 1).ok());
    ASSERT_TRUE(desk::AppendReading(w, desk::OverloadValue, std::nullopt, {14, 3, 9}).ok());
    ASSERT_TRUE(desk::AppendReading(w, 0.0, desk::OverloadValue, {0, 0, 0}).ok());
    ASSERT_TRUE(desk::AppendReading(w, -1.234567890123456, 5.6e-3, {23, 59, 59}).ok());
    w.Close();

    const auto rows = readRows(path(1));
    ASSERT_EQ(rows.size(), 3u);
    // The test expects the overload marker to be stored as 9.9e37, and an absent second value as
    // 9.9e21.
    EXPECT_EQ(rows[0].value.toDouble(), 9.9e37);
    EXPECT_EQ(rows[0].second.toDouble(), 9.9e21);
    EXPECT_EQ(rows[1].value.toDouble(), 0.0);
    EXPECT_EQ(rows[1].second.toDouble(), 9.9e37);
    EXPECT_EQ(rows[2].value.toDouble(), -1.234567890123456);
    EXPECT_EQ(rows[2].second.toDouble(), 5.6e-3);
    EXPECT_EQ(rows[0].time.text(), "1899-12-30 14:03:09");
    EXPECT_EQ(rows[1].time.text(), "1899-12-30 00:00:00");

    // The engine itself reads the stored time as a date on 30 December 1899.
    db::Connection c = OpenForCheck(path(1));
    // Checks that the engine's own date functions parse the stored text, so a plain SQL query can
    // read it.
    db::ResultSet rs = c.query("SELECT strftime('%d %m %Y -- %H:%M:%S', read_time) FROM read LIMIT 1");
    EXPECT_EQ(rs.field(0).text(), "30 12 1899 -- 14:03:09");
}

TEST_F(RecordWriterTest, EachReadingIsCommittedWhenAppendReturns) {
    desk::RecordWriter w;
    ASSERT_TRUE(open(w, 5).ok());
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(desk::AppendReading(w, i, std::nullopt, {12, 0, i}).ok());
        // A separate connection, as another program would open it.
        EXPECT_EQ(RowCount(path(5)), i);
    }
}

TEST_F(RecordWriterTest, BadRecordNumbersOpenNothing) {
    desk::RecordWriter w;
    // 0, 11 and a negative number cover both sides of the range 1 to 10.
    for (int n : {0, 11, -3}) {
        desk::OpenRecordResult r = open(w, n);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("records are 1 to 10"), std::string::npos) << r.error;
    }
    // A refused number creates no file, not even a lock file.
    EXPECT_TRUE(fs::is_empty(folder()));
    // The writer has never opened a record, so the append must fail rather than write.
    EXPECT_FALSE(desk::AppendReading(w, 1, std::nullopt, {}).ok());
}

TEST_F(RecordWriterTest, AFileThatIsNotADatabaseIsReportedAndLeftAloneWithOtherRecordsUntouched) {
    desk::RecordWriter good;
    ASSERT_TRUE(open(good, 1).ok());
    ASSERT_TRUE(desk::AppendReading(good, 7.0, std::nullopt, {9, 0, 0}).ok());

    // The planted file's own bytes are kept so the test can check afterwards that the refused open
    // did not change them.
    const std::string junk = "MZ\x90\x00 not a record, just some bytes" + std::string(5000, '\x7f');
    dir.write("DBfile_DB2.db", junk);
    desk::RecordWriter bad;
    desk::OpenRecordResult r = open(bad, 2);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(bad.isOpen());
    EXPECT_NE(r.error.find("Record 2"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("file is not a database"), std::string::npos) << r.error;
    // The foreign file is left byte for byte as it was.
    EXPECT_EQ(ReadBytes(path(2)), junk);
    EXPECT_FALSE(desk::AppendReading(bad, 1.0, std::nullopt, {}).ok());

    // The good record goes on being written, and lists next to the report of the bad one.
    ASSERT_TRUE(desk::AppendReading(good, 8.0, std::nullopt, {9, 0, 1}).ok());
    EXPECT_EQ(RowCount(path(1)), 2);
    // The listing puts openable records and unreadable files in separate lists, so one bad file
    // does not hide the others.
    desk::RecordListing listing = desk::ListStartedRecords(folder());
    ASSERT_EQ(listing.records.size(), 1u);
    EXPECT_EQ(listing.records[0].number, 1);
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_NE(listing.problems[0].find("Record 2: cannot open " + path(2) + ": file is not a database"),
              std::string::npos)
        << listing.problems[0];
}

// Builds a database that the engine accepts but whose tables differ from a record's, then checks
// that the writer refuses it.
TEST_F(RecordWriterTest, ARecordWhoseTablesAreForeignIsRefusedWithoutChange) {
    {
        db::Connection c;
        db::OpenOptions o;
        o.mode = db::OpenMode::Create;
        ASSERT_TRUE(c.open(path(6), o));
        ASSERT_TRUE(c.execute("CREATE TABLE read(something_else TEXT)"));
    }
    desk::RecordWriter w;
    desk::OpenRecordResult r = open(w, 6);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("Record 6 (" + path(6) + ") is not a record file: it has no table read_date"),
              std::string::npos)
        << r.error;
    // Only the planted `read` table is in the schema, so the refused open neither added a table
    // nor removed the file.
    EXPECT_EQ(RowCount(path(6), "sqlite_schema"), 1);  // no read_date table was left behind
    EXPECT_TRUE(fs::exists(path(6)));

    // Both tables, but not the record's columns: refused before anything is written.
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path(6), {}));
        ASSERT_TRUE(c.execute("CREATE TABLE read_date(r_date DATETIME)"));
    }
    r = open(w, 6);
    EXPECT_NE(r.error.find("no column named read_value"), std::string::npos) << r.error;
    // The start-date table stays empty because the columns are checked before the start date is
    // written.
    EXPECT_EQ(RowCount(path(6), "read_date"), 0);
}

TEST_F(RecordWriterTest, AnotherProgramHoldingTheFileGivesTheEngineTextAndKeepsItsRows) {
    desk::RecordWriter w;
    // A 50 ms busy timeout makes the append that meets the lock fail quickly instead of waiting
    // the default 1000 ms.
    ASSERT_TRUE(open(w, 4, 50).ok());
    ASSERT_TRUE(desk::AppendReading(w, 1.0, std::nullopt, {1, 0, 0}).ok());

    db::Connection other;
    ASSERT_TRUE(other.open(path(4)));
    // Holding an immediate transaction takes the write lock, so the writer's next append cannot
    // commit.
    ASSERT_TRUE(other.beginImmediate());
    EXPECT_NE(desk::AppendReading(w, 2.0, std::nullopt, {1, 0, 1}).error.find("database is locked"),
              std::string::npos);

    // Once the lock is released the same writer appends again; the rejected reading 2.0 was never
    // stored.
    other.rollback();
    ASSERT_TRUE(desk::AppendReading(w, 3.0, std::nullopt, {1, 0, 2}).ok());
    const auto rows = readRows(path(4));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value.toDouble(), 3.0);
}

TEST_F(RecordWriterTest, ReadOnlyFoldersAndFilesGiveMessagesNotCrashes) {
    // Record 1 exists, record 2 does not; then the folder becomes read-only.
    desk::RecordWriter w;
    ASSERT_TRUE(open(w, 1).ok());
    ASSERT_TRUE(desk::AppendReading(w, 1.0, std::nullopt, {1, 0, 0}).ok());
    w.Close();
    // And a record the user may not write, in a folder the user may write to.
    const std::string writable = dir.path() + "/writable";
    ASSERT_TRUE(fs::create_directory(writable));
    ASSERT_TRUE(desk::OpenRecordForWriting(w, writable, 9).ok());
    w.Close();
    // Record 9 is made read-only in a folder that anyone may write to, while the main folder
    // becomes read and execute only.
    ASSERT_EQ(::chmod(desk::RecordFilePath(writable, 9).c_str(), 0444), 0);
    ASSERT_EQ(::chmod(writable.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

    // As root, file modes do not stop writes; the attempt runs as "nobody".
    auto outcome = testing_support::RunUnprivileged([&] {
        desk::RecordWriter attempt;
        // Each attempt adds its error text and a newline to one report, so one run in the
        // unprivileged process checks every case.
        std::string report = desk::OpenRecordForWriting(attempt, folder(), 2, SetClock{}.clock()).error + "\n";
        report += desk::OpenRecordForWriting(attempt, folder(), 1, SetClock{}.clock()).error + "\n";
        report += desk::AppendReading(attempt, 2.0, std::nullopt, {}).error + "\n";
        report += desk::OpenRecordForWriting(attempt, writable, 9, SetClock{}.clock()).error + "\n";
        // Readers still read it.
        const auto label = desk::ReadRecordLabel(folder(), 1);
        report += label.value.value_or("no label: " + label.error);
        return report;
    });
    ::chmod(dir.path().c_str(), 0700);
    ASSERT_TRUE(outcome.has_value()) << "the unprivileged attempt crashed";
    // In a folder nobody may write to, not even the record's lock file can be made.
    EXPECT_NE(outcome->find("Record 2: cannot make its lock file " + path(2) + ".lock: Permission denied"),
              std::string::npos)
        << *outcome;
    // Where the lock file is there already, the engine finds it cannot write.
    EXPECT_NE(outcome->find("Record 1: cannot open " + path(1) + ": attempt to write a readonly database"),
              std::string::npos)
        << *outcome;
    EXPECT_NE(outcome->find("no record is open for writing\n"), std::string::npos) << *outcome;
    // The lock file someone else made serves this user as well.
    EXPECT_NE(outcome->find("Record 9 (" + desk::RecordFilePath(writable, 9) + "): cannot write to table read_date: "
                            "attempt to write a readonly database\n"),
              std::string::npos)
        << *outcome;
    // A reader can still open record 1 in the read-only folder, and its label keeps the original
    // start date.
    EXPECT_NE(outcome->find("\nRecord 1            ( 24 / 05 / 17 -- 14 : 03 : 09 )"), std::string::npos) << *outcome;
    EXPECT_FALSE(desk::RecordExists(path(2)));
    EXPECT_EQ(RowCount(path(1)), 1);
}

TEST_F(RecordWriterTest, TheSqliteShellAnswersTheUsersCountQuery) {
    // Skipped, not failed, on machines without the sqlite3 shell.
    if (!fs::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
    desk::RecordWriter w;
    ASSERT_TRUE(open(w, 3).ok());
    for (int i = 0; i < 42; ++i) ASSERT_TRUE(desk::AppendReading(w, i, std::nullopt, {8, 0, i % 60}).ok());
    // While the writer is still open, as a user would check on a running log.
    auto run = records_test::RunProgram(
        folder(), {"/usr/bin/sqlite3", "DBfile_DB3.db", "select count(read_value) as sum_num from read"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "42\n");
    w.Close();
    run = records_test::RunProgram(folder(), {"/usr/bin/sqlite3", "DBfile_DB3.db",
                                              "select read_value, read_value_2ND, read_time from read limit 1"});
    // The shell prints the first row as the user would see it: value 0, the 9.9e21 stored for a
    // missing second value, and the time on the zero date.
    EXPECT_EQ(run.out, "0.0|9.9e+21|1899-12-30 08:00:00\n");
}

} // namespace

namespace {

// A meter that answers at once, deleting the record file before its last reply.
class DeletingMeter final : public desk::ReadingSource {
public:
    // Counts its calls and deletes the file at the `deleteAt_`-th call, before that call returns
    // its reply.
    DeletingMeter(std::string path, std::int64_t deleteAt) : path_(std::move(path)), deleteAt_(deleteAt) {}
    std::optional<std::string> Ask(const std::string&, std::string&) override {
        // The file is deleted only when the count equals `deleteAt_` exactly; every call returns
        // the same reading text.
        if (++asked_ == deleteAt_) ::unlink(path_.c_str());
        return "+1.000E+0";
    }

private:
    std::string path_;
    std::int64_t deleteAt_;
    std::int64_t asked_ = 0;
};

} // namespace

// The moved-file check runs now and then, not per append: an append that
// began more than the check period after the file was deleted never passes
// as stored, and a run that ends meanwhile asks once more before it reports.
TEST_F(RecordWriterTest, ADeletedRecordIsFoundWithinTheCheckPeriodAndBeforeARunReports) {
    using Clock = std::chrono::steady_clock;
    desk::RecordWriter writer;
    ASSERT_TRUE(open(writer, 5).ok());
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(desk::AppendReading(writer, i, std::nullopt, {1, 2, 3}).ok());
    const Clock::time_point deleted = Clock::now();
    ASSERT_EQ(::unlink(path(5).c_str()), 0);
    desk::RecordOutcome outcome;
    Clock::time_point lastStoredStart{};
    std::int64_t storedAfter = 0;
    // Appends until one fails, for at most twice the check period plus one second after the
    // deletion; a failure must come within that time.
    while (Clock::now() - deleted < 2 * desk::RecordWriter::kMovedCheckPeriod + std::chrono::seconds(1)) {
        const Clock::time_point start = Clock::now();
        outcome = desk::AppendReading(writer, 1.0, std::nullopt, {1, 2, 3});
        if (!outcome.ok()) break;
        lastStoredStart = start;
        ++storedAfter;
    }
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.moved);
    EXPECT_NE(outcome.error.find("was deleted or moved while it was being written"), std::string::npos);
    if (storedAfter > 0) {
        // Any append that still passed as stored must have started less than one check period
        // after the deletion.
        EXPECT_LT(lastStoredStart - deleted, desk::RecordWriter::kMovedCheckPeriod);
    }
    writer.Close();

    // A run that ends right after the file went is not reported as stored.
    ASSERT_TRUE(open(writer, 6).ok());
    DeletingMeter meter(path(6), 20);
    // The 20th reply is the one that deletes the file, so the run ends right after the deletion
    // and must report the store failure, not success.
    const desk::BurstReport report = desk::TakeReadings(meter, writer, 20, {});
    EXPECT_EQ(report.end, desk::BurstReport::End::StoreFailed);
    EXPECT_TRUE(report.moved);
}
