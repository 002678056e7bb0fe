// Records never lose or mix readings: one writer per record across processes,
// a record deleted under its writer, planted files, and files that appear
// only complete.
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/store/RecordWriter.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using records_test::RowCount;
using records_test::RunWithDeadline;
using testing_support::ReadBytes;
using testing_support::TempFolder;

class RecordSafety : public ::testing::Test {
protected:
    std::string path(int n) const { return desk::RecordFilePath(dir.path(), n); }
    TempFolder dir;
};

TEST_F(RecordSafety, ASecondWriterIsRefusedWhileAnotherProcessWritesTheRecord) {
    records_test::WriterProcess other(dir.path(), 4);
    ASSERT_TRUE(other.opened());

    desk::RecordWriter second;
    const desk::OpenRecordResult refused = desk::OpenRecordForWriting(second, dir.path(), 4);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(refused.error,
              "Record 4 is already being written by test_desk_records (process " + std::to_string(other.pid()) + ").");
    // Nor may the record be deleted under its writer.
    const desk::RecordOutcome deleted = desk::DeleteRecord(dir.path(), 4);
    EXPECT_NE(deleted.error.find("Record 4 is already being written by"), std::string::npos) << deleted.error;
    EXPECT_NE(deleted.error.find("It cannot be deleted while it is written."), std::string::npos);
    EXPECT_TRUE(fs::exists(path(4)));
    EXPECT_EQ(RowCount(path(4)), 1);  // the refused writer wrote nothing, not even a start date

    // Other records are free, and once the writer has gone so is this one.
    desk::RecordWriter free;
    EXPECT_TRUE(desk::OpenRecordForWriting(free, dir.path(), 5).ok());
    ASSERT_EQ(other.finish(), 0);
    ASSERT_TRUE(desk::OpenRecordForWriting(second, dir.path(), 4).ok());
    EXPECT_TRUE(desk::AppendReading(second, 8.0, std::nullopt, {}).ok());
    EXPECT_EQ(RowCount(path(4)), 2);

    // Two writers of one program (the panel and the multiple-readings dialog) are refused alike.
    desk::RecordWriter third;
    EXPECT_FALSE(desk::OpenRecordForWriting(third, dir.path(), 4).ok());
    second.Close();
    EXPECT_TRUE(desk::DeleteRecord(dir.path(), 4).ok());
    EXPECT_FALSE(fs::exists(path(4)));
    EXPECT_FALSE(fs::exists(desk::RecordLockPath(path(4))));
}

TEST_F(RecordSafety, ARecordDeletedOrMovedUnderItsWriterIsAnAppendFailure) {
    for (const bool rename : {false, true}) {
        SCOPED_TRACE(rename ? "moved" : "deleted");
        desk::RecordWriter w;
        ASSERT_TRUE(desk::OpenRecordForWriting(w, dir.path(), 2).ok());
        ASSERT_TRUE(desk::AppendReading(w, 1.0, std::nullopt, {}).ok());
        if (rename) ASSERT_EQ(::rename(path(2).c_str(), (dir.path() + "/elsewhere.db").c_str()), 0);
        else ASSERT_EQ(::unlink(path(2).c_str()), 0);
        // Appends look for it every so often (the check period is tested with
        // the writer); asking at once finds it at once.
        const desk::RecordOutcome appended = w.CheckInPlace();
        EXPECT_FALSE(appended.ok());
        EXPECT_TRUE(appended.moved);
        EXPECT_EQ(appended.error, "Record 2 (" + path(2) + ") was deleted or moved while it was being written");
        w.Close();
        fs::remove(dir.path() + "/elsewhere.db");
        fs::remove(dir.path() + "/elsewhere.db-wal");
        fs::remove(dir.path() + "/elsewhere.db-shm");
    }
}

// A record file whose read_date is a view without end: any query of it would
// run for ever.
void plantEndlessView(const std::string& path) {
    db::Connection c;
    db::OpenOptions o;
    o.mode = db::OpenMode::Create;
    o.walJournal = false;
    ASSERT_TRUE(c.open(path, o)) << c.error();
    ASSERT_TRUE(c.execute("CREATE TABLE read(read_value REAL, read_value_2ND REAL, read_time DATETIME)"));
    ASSERT_TRUE(c.execute("CREATE VIEW read_date(rowid, r_date) AS WITH RECURSIVE n(x) AS "
                          "(SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x, '2024-05-17 14:03:09' FROM n"));
}

TEST_F(RecordSafety, PlantedDatabasesAreListedAsBadAtOnceAndNeverChanged) {
    plantEndlessView(path(3));
    {
        db::Connection c;  // a foreign database of someone else's program
        db::OpenOptions o;
        o.mode = db::OpenMode::Create;
        o.walJournal = false;
        ASSERT_TRUE(c.open(path(6), o));
        ASSERT_TRUE(c.execute("CREATE TABLE notes(text TEXT)"));
        ASSERT_TRUE(c.execute("INSERT INTO notes VALUES('mine')"));
    }
    desk::RecordWriter good;
    ASSERT_TRUE(desk::OpenRecordForWriting(good, dir.path(), 8).ok());
    good.Close();
    ASSERT_TRUE(desk::OpenRecordForWriting(good, dir.path(), 7).ok());
    good.Close();
    {
        db::Connection c;  // a record given a trigger that would run without end on each append
        ASSERT_TRUE(c.open(path(7), {}));
        ASSERT_TRUE(c.execute("CREATE TABLE spin(x)"));
        ASSERT_TRUE(c.execute("CREATE TRIGGER spin_on_append AFTER INSERT ON read BEGIN INSERT INTO spin "
                              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n; END"));
    }
    const std::string endless = ReadBytes(path(3));
    const std::string foreign = ReadBytes(path(6));

    const records_test::BoundedRun listed = RunWithDeadline(
        [&] {
            std::string out;
            for (const auto& r : desk::ListStartedRecords(dir.path()).records) out += r.label + "\n";
            std::vector<std::string> problems;
            desk::ListAllSlots(dir.path(), "Record", &problems);
            for (const auto& p : problems) out += p + "\n";
            return out;
        },
        1s);
    ASSERT_TRUE(listed.finished) << "listing the records hung";
    EXPECT_NE(listed.out.find("Record 8            ("), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Record 3: " + path(3) + ": not a record file: read_date is a view, not a table"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("Record 6: " + path(6) + ": not a record file: it has no table read"),
              std::string::npos)
        << listed.out;

    EXPECT_NE(listed.out.find("Record 7: " + path(7) + ": not a record file: it has a trigger (spin_on_append)"),
              std::string::npos)
        << listed.out;

    // A writer reports them and adopts none: no tables added, no journal mode switched, no trigger run.
    const records_test::BoundedRun writers = RunWithDeadline(
        [&] {
            std::string out;
            for (int n : {3, 6, 7}) {
                desk::RecordWriter w;
                out += desk::OpenRecordForWriting(w, dir.path(), n).error + "\n";
            }
            return out;
        },
        1s);
    ASSERT_TRUE(writers.finished) << "a writer hung on a planted file";
    for (int n : {3, 6, 7}) {
        EXPECT_NE(writers.out.find("Record " + std::to_string(n) + " (" + path(n) + ") is not a record file"),
                  std::string::npos)
            << writers.out;
    }
    EXPECT_NE(writers.out.find("it is left as it is"), std::string::npos);
    EXPECT_EQ(ReadBytes(path(3)), endless);
    EXPECT_EQ(ReadBytes(path(6)), foreign);
    EXPECT_FALSE(fs::exists(path(6) + "-wal"));
}

TEST_F(RecordSafety, OnlyRegularFilesAreOpenedAsRecordsAndNothingElseIsRemoved) {
    desk::RecordWriter w;
    ASSERT_TRUE(desk::OpenRecordForWriting(w, dir.path(), 1).ok());
    w.Close();
    ASSERT_EQ(::mkfifo(path(2).c_str(), 0644), 0);
    fs::create_symlink(dir.path() + "/nowhere", path(3));  // dangling
    fs::create_symlink(path(1), path(4));                   // to a good record
    fs::create_directory(path(5));
    struct Kind {
        int record;
        const char* what;
    };
    const Kind kinds[] = {{2, "a FIFO"}, {3, "a symbolic link"}, {4, "a symbolic link"}, {5, "a folder"}};

    const records_test::BoundedRun listed = RunWithDeadline(
        [&] {
            std::string out;
            for (const auto& p : desk::ListStartedRecords(dir.path()).problems) out += p + "\n";
            for (const Kind& k : kinds) {
                desk::RecordWriter writer;
                out += desk::OpenRecordForWriting(writer, dir.path(), k.record).error + "\n";
            }
            return out;
        },
        1s);
    ASSERT_TRUE(listed.finished) << "a reader or a writer hung on a file that is no record";
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.record);
        const std::string p = path(k.record);
        EXPECT_NE(listed.out.find("Record " + std::to_string(k.record) + ": " + p + " is " + k.what +
                                  ", not a record file\n"),
                  std::string::npos)
            << listed.out;
        // Listed once by the reader and once by the writer.
        const std::string writer = "Record " + std::to_string(k.record) + ": " + p + " is " + k.what;
        EXPECT_NE(listed.out.find(writer, listed.out.find(writer) + 1), std::string::npos) << listed.out;
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path(2))));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path(3))));
    EXPECT_FALSE(fs::exists(dir.path() + "/nowhere"));  // the link was not followed to make a file
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path(4))));
    EXPECT_TRUE(fs::is_directory(path(5)));
    EXPECT_EQ(RowCount(path(1)), 0);
}

TEST_F(RecordSafety, ANewRecordAppearsOnlyComplete) {
    // Writers killed at every moment of making a record: whatever has the
    // record's name is a whole record, never an empty or half-made file.
    std::mt19937 random(20261216);
    int madeWhole = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            desk::RecordWriter w;
            ::_exit(desk::OpenRecordForWriting(w, dir.path(), 9).ok() ? 0 : 1);
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        if (desk::RecordExists(path(9))) {
            SCOPED_TRACE(round);
            ASSERT_GT(fs::file_size(path(9)), 0u);
            const auto label = desk::ReadRecordLabel(dir.path(), 9);
            ASSERT_TRUE(label.ok()) << label.error;
            ASSERT_TRUE(label.value.has_value());
            ++madeWhole;
            ASSERT_TRUE(desk::DeleteRecord(dir.path(), 9).ok());
        }
    }
    // A later writer clears what killed ones left under their hidden names.
    desk::RecordWriter w;
    ASSERT_TRUE(desk::OpenRecordForWriting(w, dir.path(), 9).ok());
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".DBfile_DB9.db.partial-"), std::string::npos)
            << entry.path();
    RecordProperty("records made whole before the kill", madeWhole);
}

} // namespace
