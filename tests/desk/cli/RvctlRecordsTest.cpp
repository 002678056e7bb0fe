/*
 * Drives rvctl's record commands (log, records, stats, export, search and chart) against a
 * simulated meter. rvctl runs either inside this process through rvctl(), or as a program of its
 * own through RvctlProcess or RunProgram. The record files under bench/DB are then read back
 * independently, through a read-only connection in rowsOf and through the "committed" line that
 * committedIn extracts. The tests pin the exit codes: 2 for bad arguments with nothing touched, 1
 * for failures that keep every committed row, and 130 after SIGINT. They also cover refusing a
 * second writer, reporting planted non-record files, never showing another connection's
 * uncommitted rows, and which commands load the Qt libraries.
 */
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordWriter.h"
#include "desk/records/RecordTestSupport.h"
#include "desk/records/views/StatisticsQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/RvctlRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

using Outcome = testing_support::RvctlOutcome;
using testing_support::rvctl;

// One stored row as read back. A column with no number reads as -1 through value_or.
struct StoredRow {
    double value;
    double second;
};

// The rows of a record, read as a user's tool would, while or after it is written.
std::vector<StoredRow> rowsOf(const std::string& path) {
    // A file that cannot be opened yields no rows, so a missing record reads as empty instead of
    // failing. Rows are ordered by rowid, so back() is the most recently appended one.
    std::vector<StoredRow> rows;
    db::Connection c;
    db::OpenOptions o;
    o.mode = db::OpenMode::ReadOnly;
    if (!c.open(path, o)) return rows;
    for (db::ResultSet rs = c.query("SELECT read_value, read_value_2ND FROM read ORDER BY rowid"); !rs.isEnd();
         rs.moveNext())
        rows.push_back({rs.number("read_value").value_or(-1), rs.number("read_value_2ND").value_or(-1)});
    return rows;
}

// Pulls N out of a leading "N reading(s) committed to record M (" line. The ^ anchors to the start
// of the whole text, so the line must come first. -1 is returned when the line is absent, which no
// real count equals.
std::int64_t committedIn(const std::string& out) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(R"(^(\d+) readings? committed to record \d+ \()"))) return -1;
    return std::stoll(m[1]);
}

// Runs in a program folder of its own ("bench", so the record folder is
// bench/DB) on a bench of one RV-7310 at GPIB 9.
class RvctlRecords : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        fs::create_directories(program());
        fs::current_path(program());
    }
    void TearDown() override {
        fs::current_path(saved);
        sim::installSimulatedBench("");
    }
    std::string program() const { return dir.path() + "/bench"; }
    // This is the same path the program uses. For example, record(4) is bench/DB/DBfile_DB4.db,
    // the file that the unusable-record test plants and then reads back through record(4).
    std::string record(int n) const { return desk::RecordFilePath(program() + "/DB", n); }

    TempFolder dir;
    fs::path saved;
    ScopedEnv bench{"RV_VISA_SIM", "RV-7310,gpib=9"};
};

// The first run must reset the sample count to 1 so that 25 queries give exactly 25 rows with no
// second value. The second run passes its options in a different order. It only warns that record
// 3 exists, exits 0 and appends 4 rows, making 29.
TEST_F(RvctlRecords, LogTakesTheCountIntoTheRecordOneReadingPerQuery) {
    // A count left at 5 by someone else: the run sets it back to one reading per "read?".
    ASSERT_EQ(rvctl({"write", "GPIB0::9::INSTR", "sample:count 5"}).status, 0);
    Outcome r = rvctl({"log", "GPIB0::9::INSTR", "--record", "3", "--count", "25"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "25 readings committed to record 3 (" + record(3) + ")\n");
    const auto rows = rowsOf(record(3));
    ASSERT_EQ(rows.size(), 25u);
    for (const auto& row : rows) {
        EXPECT_NE(row.value, 0.0);
        EXPECT_EQ(row.second, desk::NoSecondValue);
    }

    // Second display on: both values of each reply are stored, after the first run's rows.
    ASSERT_EQ(rvctl({"write", "GPIB0::9::INSTR", "func2 \"VOLT:AC\""}).status, 0);
    r = rvctl({"--timeout", "2000", "log", "--count", "4", "GPIB0::9::INSTR", "--record", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("record 3 exists"), std::string::npos) << r.err;
    const auto more = rowsOf(record(3));
    ASSERT_EQ(more.size(), 29u);
    EXPECT_NE(more.back().second, desk::NoSecondValue);

    // Each record is listed by number, padded with blanks, and followed by its date and time as
    // two-digit fields in parentheses.
    Outcome listed = rvctl({"records"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(std::regex_match(
        listed.out, std::regex(R"(Record 3            \( \d\d / \d\d / \d\d -- \d\d : \d\d : \d\d \)\n)")))
        << listed.out;
}

// Covers record numbers out of range, fractional or non-numeric ones, and 4294967299, which is
// 2^32 + 3 and would turn into the valid 3 if wrapped to 32 bits. It also covers counts of zero,
// below zero, above one billion or in words, missing or doubled operands, an unknown option, an
// option without its value, and "records" with an extra argument.
TEST_F(RvctlRecords, BadArgumentsAreRefusedBeforeAnythingIsTouched) {
    const std::vector<std::vector<std::string>> bad = {
        {"log", "GPIB0::9::INSTR", "--record", "0", "--count", "5"},
        {"log", "GPIB0::9::INSTR", "--record", "11", "--count", "5"},
        {"log", "GPIB0::9::INSTR", "--record", "3.5", "--count", "5"},
        {"log", "GPIB0::9::INSTR", "--record", "4294967299", "--count", "5"},
        {"log", "GPIB0::9::INSTR", "--record", "x", "--count", "5"},
        {"log", "GPIB0::9::INSTR", "--record", "3", "--count", "0"},
        {"log", "GPIB0::9::INSTR", "--record", "3", "--count", "-4"},
        {"log", "GPIB0::9::INSTR", "--record", "3", "--count", "1000000001"},
        {"log", "GPIB0::9::INSTR", "--record", "3", "--count", "ten"},
        {"log", "GPIB0::9::INSTR", "--record", "3"},
        {"log", "--record", "3", "--count", "5"},
        {"log", "GPIB0::9::INSTR", "GPIB0::7::INSTR", "--record", "3", "--count", "5"},
        {"log", "GPIB0::9::INSTR", "--record", "3", "--count", "5", "--fast"},
        {"log", "GPIB0::9::INSTR", "--record", "3", "--count"},
        {"records", "extra"},
    };
    for (const auto& args : bad) {
        Outcome r = rvctl(args);
        // args.back() is printed to identify which case failed.
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_NE(r.err.find("rvctl "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_NE(rvctl(bad[0]).err.find("the record number must be 1 to 10, not \"0\""), std::string::npos);
    // No case may create the record folder.
    EXPECT_FALSE(fs::exists(program() + "/DB"));
}

// The meter is opened before any record is made, so an absent address exits 1 and leaves no DB
// folder.
TEST_F(RvctlRecords, NoMeterMeansNoRecord) {
    Outcome r = rvctl({"log", "GPIB0::12::INSTR", "--record", "2", "--count", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open GPIB0::12::INSTR"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(program() + "/DB"));
}

TEST_F(RvctlRecords, AMeterThatStopsAnsweringEndsTheRunAndKeepsWhatCameBefore) {
    // The link drops after 7 lines: "sample:count 1" and six "read?", the last unanswered.
    ScopedEnv dropping{"RV_VISA_SIM", "RV-7310,gpib=9,drop=7"};
    Outcome r = rvctl({"--timeout", "300", "log", "GPIB0::9::INSTR", "--record", "5", "--count", "50"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("GPIB0::9::INSTR did not answer \"read?\""), std::string::npos) << r.err;
    // Five answered queries give five committed rows. The sixth, unanswered query adds nothing.
    EXPECT_EQ(committedIn(r.out), 5) << r.out;
    EXPECT_EQ(rowsOf(record(5)).size(), 5u);

    // A meter that never answers gives a started record without readings, not zeros.
    ScopedEnv silent{"RV_VISA_SIM", "RV-7310,gpib=9,silent"};
    // The record file is created and reported with 0 readings, but it holds no zero-valued rows.
    r = rvctl({"--timeout", "100", "log", "GPIB0::9::INSTR", "--record", "6", "--count", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("VI_ERROR_TMO"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "0 readings committed to record 6 (" + record(6) + ")\n");
    EXPECT_TRUE(rowsOf(record(6)).empty());
}

TEST_F(RvctlRecords, AnUnusableRecordFileIsReportedAndTheOthersStillListed) {
    ASSERT_EQ(rvctl({"log", "GPIB0::9::INSTR", "--record", "1", "--count", "2"}).status, 0);
    ASSERT_EQ(rvctl({"log", "GPIB0::9::INSTR", "--record", "10", "--count", "2"}).status, 0);
    // 4096 'J' bytes at record 4's path make a file that cannot be opened as a database.
    dir.write("bench/DB/DBfile_DB4.db", std::string(4096, 'J'));

    Outcome r = rvctl({"log", "GPIB0::9::INSTR", "--record", "4", "--count", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Record 4: cannot open " + record(4) + ": file is not a database"), std::string::npos)
        << r.err;
    // The refused file keeps every byte it had.
    EXPECT_EQ(testing_support::ReadBytes(record(4)), std::string(4096, 'J'));

    // The listing still shows records 1 and 10 on stdout and reports record 4 on stderr, and the
    // one bad file makes the exit status 1.
    r = rvctl({"records"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(Record 1            \(.*\)\nRecord 10            \(.*\)\n)")))
        << r.out;
    EXPECT_NE(r.err.find("rvctl: Record 4: cannot open"), std::string::npos) << r.err;
}

// Without bench/DB the listing exits 1 and does not create the folder. With an empty folder it
// exits 0, prints nothing on stdout and says so on stderr.
TEST_F(RvctlRecords, RecordsNeedsTheFolderAndNeverMakesIt) {
    Outcome r = rvctl({"records"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Database working folder not found. (" + program() + "/DB: No such file or directory)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(program() + "/DB"));

    fs::create_directories(program() + "/DB");
    r = rvctl({"records"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No records were found.\n");
}

// rvctl runs in a thread of this process, so kill(getpid(), SIGINT) reaches it. Exit 130 (128 +
// SIGINT's number 2) is expected. If 50 rows never appear within 20 s, the signal is sent anyway
// and the ≥ 50 check fails.
TEST_F(RvctlRecords, CtrlCFinishesTheReadingUnderWayAndKeepsEveryCommittedOne) {
    Outcome r{};
    // Far more readings than the run needs before the signal, yet few enough
    // that a run which ignored it would end (and fail here) in seconds.
    std::thread run([&] { r = rvctl({"log", "GPIB0::9::INSTR", "--record", "7", "--count", "100000"}); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rowsOf(record(7)).size() < 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(::getpid(), SIGINT);
    run.join();

    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("interrupted; every reading committed so far stays in record 7"), std::string::npos)
        << r.err;
    const std::int64_t committed = committedIn(r.out);
    EXPECT_GE(committed, 50) << r.out;
    // The reported count must equal the rows in the file, so the interrupted reading is either
    // fully stored and counted or absent.
    EXPECT_EQ(std::int64_t(rowsOf(record(7)).size()), committed);
}

// The built rvctl, run as a program of its own in `folder`.
class RvctlProcess : public testing_support::ProgramInFolder {
public:
    // A separate process, so its pid can appear in the second writer's refusal.
    RvctlProcess(const std::string& folder, const std::vector<std::string>& args)
        : ProgramInFolder(RVCTL_PATH, folder, args) {}
};

// Polls the row count every 5 ms, and returns false if it has not reached rows within 20 s.
bool waitForRows(const std::string& path, std::size_t rows) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (rowsOf(path).size() < rows) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The first writer, with a count of one million, holds record 4 while the second is refused with
// exit 1 and the first's pid. Record 5 stays writable meanwhile. After the first stops with 130, a
// new log adds exactly 3 rows, so nothing else was written to record 4 after the first ended.
TEST_F(RvctlRecords, TwoLogsOnOneRecordTheSecondIsRefusedAndNothingIsInterleaved) {
    RvctlProcess first(program(), {"log", "GPIB0::9::INSTR", "--record", "4", "--count", "1000000"});
    ASSERT_TRUE(waitForRows(record(4), 5)) << "the first rvctl log did not start";

    Outcome second = rvctl({"log", "GPIB0::9::INSTR", "--record", "4", "--count", "5"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err,
              "rvctl: Record 4 is already being written by rvctl (process " + std::to_string(first.pid()) + ").\n");
    EXPECT_EQ(second.out, "");
    // Another record is free meanwhile.
    EXPECT_EQ(rvctl({"log", "GPIB0::9::INSTR", "--record", "5", "--count", "2"}).status, 0);

    EXPECT_EQ(first.Stop(SIGINT), 130);
    const std::size_t taken = rowsOf(record(4)).size();
    // Once the first has ended, record 4 takes a writer again.
    Outcome after = rvctl({"log", "GPIB0::9::INSTR", "--record", "4", "--count", "3"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(rowsOf(record(4)).size(), taken + 3);
}

TEST_F(RvctlRecords, ARecordDeletedDuringTheLogEndsItWithExitOneAndSaysWhatIsLeft) {
    Outcome r{};
    std::thread run([&] { r = rvctl({"log", "GPIB0::9::INSTR", "--record", "7", "--count", "100000"}); });
    // The record is unlinked only after 20 rows show the writer is running. The run must then
    // notice the missing file, exit 1 and claim nothing on stdout.
    const bool started = waitForRows(record(7), 20);
    ::unlink(record(7).c_str());
    run.join();
    ASSERT_TRUE(started);

    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");  // nothing is claimed as committed to the record
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex("^rvctl: Record 7 \\(" + record(7) +
                          "\\) was deleted or moved while it was being written; \\d+ readings had been committed "
                          "before that was found, and no file is at " +
                          record(7) + " any more\n$")))
        << r.err;

    // Moved away and replaced by another record: the count is that of the file now there.
    std::thread again([&] { r = rvctl({"log", "GPIB0::9::INSTR", "--record", "7", "--count", "100000"}); });
    const bool restarted = waitForRows(record(7), 20);
    // The replacement takes the name in one step, so the writer never sees
    // the name empty in between.
    // A consistent copy of the live record (its main file alone may be caught
    // in the middle of a checkpoint).
    {
        db::Connection source;
        ASSERT_TRUE(source.open(record(7)));
        // VACUUM INTO writes a consistent copy through the database engine, unlike copying the
        // main file, which may be caught in the middle of a checkpoint.
        ASSERT_TRUE(source.execute("VACUUM INTO '" + program() + "/DB/replacement.db'")) << source.error();
    }
    // rename replaces record 7's name in one step within the same folder. The run must then report
    // the row count of the file now at that path.
    fs::rename(program() + "/DB/replacement.db", record(7));
    again.join();
    ASSERT_TRUE(restarted) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the file now at " + record(7) + " holds "), std::string::npos) << r.err;
}

// With garbage replies the record is started, but no row is stored for a reply without a number,
// and the run exits 1 after the first one.
TEST_F(RvctlRecords, AReplyWithoutANumberStoresNoRowAndEndsTheRun) {
    ScopedEnv garbage{"RV_VISA_SIM", "RV-7310,gpib=9,garbage"};
    Outcome r = rvctl({"--timeout", "500", "log", "GPIB0::9::INSTR", "--record", "2", "--count", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("GPIB0::9::INSTR answered \"read?\" with \""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("which holds no reading; nothing was stored for it"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "0 readings committed to record 2 (" + record(2) + ")\n");
    EXPECT_TRUE(rowsOf(record(2)).empty());
}

// A listing in a child process that is killed if it has not finished in time.
records_test::BoundedRun recordsListedWithin(std::chrono::milliseconds deadline) {
    return records_test::RunWithDeadline(
        [] {
            Outcome r = rvctl({"records"});
            return std::to_string(r.status) + "\n" + r.out + r.err;
        },
        deadline);
}

// Two traps are planted. Record 3 is a database whose read_date is a recursive view with no end,
// and record 6 is a FIFO, which an ordinary open for reading would block on. The listing must
// finish within one second, report both and still list record 1.
TEST_F(RvctlRecords, PlantedFilesAreListedAsBadWithinASecond) {
    ASSERT_EQ(rvctl({"log", "GPIB0::9::INSTR", "--record", "1", "--count", "2"}).status, 0);
    {
        db::Connection c;  // read_date as a view that never ends
        db::OpenOptions o;
        o.mode = db::OpenMode::Create;
        o.walJournal = false;
        ASSERT_TRUE(c.open(record(3), o));
        ASSERT_TRUE(c.execute("CREATE TABLE read(read_value REAL, read_value_2ND REAL, read_time DATETIME)"));
        ASSERT_TRUE(c.execute("CREATE VIEW read_date(rowid, r_date) AS WITH RECURSIVE n(x) AS "
                              "(SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x, '2024-05-17 14:03:09' FROM n"));
    }
    // mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(record(6).c_str(), 0644), 0);

    const records_test::BoundedRun listed = recordsListedWithin(1s);
    ASSERT_TRUE(listed.finished) << "rvctl records hung";
    EXPECT_EQ(listed.out.substr(0, 2), "1\n") << listed.out;  // exit 1: problems were found
    EXPECT_NE(listed.out.find("\nRecord 1            ("), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("rvctl: Record 3: " + record(3) + ": not a record file: read_date is a view, not a table"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("rvctl: Record 6: " + record(6) + " is a FIFO, not a record file"), std::string::npos)
        << listed.out;

    // Writing into either is refused and leaves it as it was.
    Outcome r = rvctl({"log", "GPIB0::9::INSTR", "--record", "6", "--count", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rvctl: Record 6: " + record(6) + " is a FIFO, not a record file\n");
    EXPECT_TRUE(fs::is_fifo(record(6)));
    r = rvctl({"log", "GPIB0::9::INSTR", "--record", "3", "--count", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not a record file: read_date is a view, not a table; it is left as it is"),
              std::string::npos)
        << r.err;
}

// A dangling symbolic link named like record 8 is refused. The link stays, and no file is created
// at its target.
TEST_F(RvctlRecords, AFailedLogRemovesOnlyWhatItMade) {
    fs::create_directories(program() + "/DB");
    fs::create_symlink(program() + "/elsewhere.db", record(8));  // a dangling link named like the record
    Outcome r = rvctl({"log", "GPIB0::9::INSTR", "--record", "8", "--count", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rvctl: Record 8: " + record(8) + " is a symbolic link, not a record file\n");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(record(8))));
    EXPECT_FALSE(fs::exists(program() + "/elsewhere.db"));
}

// The expected statistics are computed here with ReadingStatistics over the rows read back, and
// formatted with StatisticText. rfind(prefix, 0) == 0 is a starts-with test, so the standard
// deviation is checked only by its presence. The output must be exactly three lines.
TEST_F(RvctlRecords, LogWithStatsSummarisesWhatWasRecorded) {
    ASSERT_EQ(rvctl({"write", "GPIB0::9::INSTR", "func2 \"VOLT:AC\""}).status, 0);
    Outcome r = rvctl({"--timeout", "2000", "log", "GPIB0::9::INSTR", "--stats", "--record", "2", "--count", "6"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = rowsOf(record(2));
    ASSERT_EQ(rows.size(), 6u);
    desk::ReadingStatistics main, second;
    for (const auto& row : rows) {
        main.Add(row.value);
        second.Add(row.second);
    }
    std::istringstream lines(r.out);
    std::string committed, mainLine, secondLine, extra;
    std::getline(lines, committed);
    std::getline(lines, mainLine);
    std::getline(lines, secondLine);
    EXPECT_EQ(committedIn(committed + "\n"), 6);
    EXPECT_EQ(mainLine.rfind("1 MAIN: count 6, min " + desk::StatisticText(*main.minimum()) + ", max " +
                                  desk::StatisticText(*main.maximum()) + ", mean " + desk::StatisticText(*main.mean()) +
                                  ", std dev ", 0), 0u) << mainLine;
    EXPECT_EQ(secondLine.rfind("1 2ND: count 6, min " + desk::StatisticText(*second.minimum()), 0), 0u) << secondLine;
    EXPECT_FALSE(std::getline(lines, extra)) << extra;

    // Without the option the output is as before.
    r = rvctl({"log", "GPIB0::9::INSTR", "--record", "2", "--count", "1"});
    EXPECT_EQ(r.out, "1 reading committed to record 2 (" + record(2) + ")\n");
}

} // namespace

// Another program's open transaction is never read: neither from the journal
// of a WAL record nor from pages the engine of a rollback-journal record (a
// file of the older program) has already put into the file itself.
TEST_F(RvctlRecords, StatsNeverSeesAnotherProgramsUncommittedReadings) {
    // 3000 rows of 1.0 + i % 7 cycle through 1 to 7, which gives this count, max and min.
    const std::string committed = "count 3000\nmax 7.0000000\nmin 1.0000000\n";
    {
        // Reading needs nothing of a writer, not even while one holds the record.
        fs::create_directories(program() + "/DB");
        desk::RecordWriter writer;
        ASSERT_TRUE(desk::OpenRecordForWriting(writer, program() + "/DB", 2).ok());
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(desk::AppendReading(writer, 1.0 + i % 7, std::nullopt, {12, 0, 0}).ok());
        const Outcome r = rvctl({"stats", "2"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, committed.size()), committed);
    }
    // For both journal modes, another connection opens a write transaction, sets every value to
    // -999 and adds a row. stats may succeed with the committed figures or fail with "locked", but
    // must never print -999. The rollback restores the committed data before the next mode.
    for (const char* journal : {"WAL", "DELETE"}) {
        SCOPED_TRACE(journal);
        db::Connection other;
        ASSERT_TRUE(other.open(record(2)));
        ASSERT_TRUE(other.execute(std::string("PRAGMA journal_mode=") + journal));
        // A tiny page cache makes the engine spill changed pages early.
        ASSERT_TRUE(other.execute("PRAGMA cache_size=10"));
        ASSERT_TRUE(other.execute("BEGIN IMMEDIATE"));
        ASSERT_TRUE(other.execute("UPDATE read SET read_value = -999"));
        ASSERT_TRUE(other.execute("INSERT INTO read (read_value, read_value_2ND, read_time) VALUES (-999, 9.9e21, '1899-12-30 12:00:01')"));

        const Outcome r = rvctl({"stats", "2"});
        EXPECT_EQ(r.out.find("-999"), std::string::npos) << r.out;
        if (r.status == 0) {
            EXPECT_EQ(r.out.substr(0, committed.size()), committed);
        } else {
            EXPECT_NE(r.err.find("locked"), std::string::npos) << r.err;
        }
        other.rollback();
    }
}

// The reading commands start without loading any Qt library or the
// PostgreSQL client; the chart and the workbook export are handed to the
// drawing part, which loads them.
TEST_F(RvctlRecords, OnlyTheDrawingCommandsLoadTheDrawingCode) {
    fs::create_directories(program() + "/DB");
    {
        desk::RecordWriter writer;
        ASSERT_TRUE(desk::OpenRecordForWriting(writer, program() + "/DB", 2).ok());
        // Ten readings with values 0 to 9, each with 0.5 as its second value.
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(desk::AppendReading(writer, i, 0.5, {9, 0, i}).ok());
    }
    ScopedEnv traceLoading{"LD_DEBUG", "libs"};
    // Prepends the rvctl binary, so RunProgram starts it as its own process in the bench folder.
    const auto run = [this](std::vector<std::string> args) {
        args.insert(args.begin(), RVCTL_PATH);
        return records_test::RunProgram(program(), args);
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"stats", "2"}, {"search", "2", "0", "5"}, {"export", "2", program() + "/out.csv"}, {"records"}}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << args[0] << r.out;
        EXPECT_EQ(r.out.find("libQt6"), std::string::npos) << args[0];
        EXPECT_EQ(r.out.find("libpq"), std::string::npos) << args[0];
    }
    EXPECT_TRUE(fs::exists(program() + "/out.csv"));

    auto drawn = run({"chart", "2", program() + "/picture.png"});
    EXPECT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_NE(drawn.out.find("libQt6Gui"), std::string::npos);
    EXPECT_NE(drawn.out.find("record 2: 10 readings drawn into " + program() + "/picture.png"), std::string::npos)
        << drawn.out;
    EXPECT_TRUE(fs::exists(program() + "/picture.png"));
    drawn = run({"export", "2", program() + "/book.xlsx"});
    EXPECT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_TRUE(fs::exists(program() + "/book.xlsx"));
}
