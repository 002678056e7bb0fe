// The precise time stamp kept with each reading, and records made before it.
#include "desk/records/store/MultipleReadings.h"
#include "desk/records/store/ReadingStamps.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordQueries.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/store/RecordWriter.h"
#include "RecordTestSupport.h"
#include "support/UnstampedRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

using records_test::OpenForCheck;
using records_test::RunProgram;
using records_test::SetClock;
using testing_support::TempFolder;

// A bench clock the test moves: a steady count and a wall clock that can be
// set back, as a time server or a user may do during a run.
struct BenchClocks {
    std::int64_t steady = 5000;                 // arbitrary zero
    std::int64_t wall = 1715983389000;          // 2024-05-17 22:03:09 UTC
    desk::StampSources sources() {
        return {[this] { return steady; }, [this] { return wall; }};
    }
};

std::vector<std::int64_t> stampsInRowOrder(const std::string& path) {
    std::vector<std::int64_t> stamps;
    db::Connection c = OpenForCheck(path);
    for (db::ResultSet rs = c.query("SELECT read_stamp FROM read ORDER BY rowid"); !rs.isEnd(); rs.moveNext())
        stamps.push_back(rs.field(0).toInteger().value_or(-1));
    return stamps;
}

bool strictlyIncreasing(const std::vector<std::int64_t>& v) {
    return std::adjacent_find(v.begin(), v.end(), [](auto a, auto b) { return b <= a; }) == v.end();
}

class ReadingStampTest : public ::testing::Test {
protected:
    std::string path(int n) const { return desk::RecordFilePath(dir.path(), n); }
    desk::OpenRecordResult open(desk::RecordWriter& w, int n) {
        desk::RecordWriterOptions options;
        options.stamps = bench.sources();
        return desk::OpenRecordForWriting(w, dir.path(), n, local.clock(), options);
    }
    TempFolder dir;
    SetClock local;
    BenchClocks bench;
};

// Every statement the record readers send, verbatim, through the sqlite3
// shell on a record that carries stamps: the stamp column changes none of them.
TEST_F(ReadingStampTest, TheReadersStatementsRunUnchangedOnAStampedRecord) {
    desk::RecordWriter w;
    ASSERT_TRUE(open(w, 2).ok());
    ASSERT_TRUE(desk::AppendReading(w, 1.5, std::nullopt, {14, 3, 9}).ok());
    bench.steady += 250;
    ASSERT_TRUE(desk::AppendReading(w, 2.5, 0.25, {14, 3, 9}).ok());
    bench.steady += 250;
    ASSERT_TRUE(desk::AppendReading(w, desk::OverloadValue, std::nullopt, {14, 3, 10}).ok());
    w.Close();

    struct Case {
        const char* sql;
        const char* expected;  // the shell's whole output
    };
    const Case cases[] = {
        {"select * from read_date", "2024-05-17 14:03:09\n"},
        {"select * from read",
         "1.5|9.9e+21|1899-12-30 14:03:09|1715983389000\n"
         "2.5|0.25|1899-12-30 14:03:09|1715983389250\n"
         "9.9e+37|9.9e+21|1899-12-30 14:03:10|1715983389500\n"},
        {"select read_value from read", "1.5\n2.5\n9.9e+37\n"},
        {"select read_value_2ND from read", "9.9e+21\n0.25\n9.9e+21\n"},
        {"select * from read,read_date",
         "1.5|9.9e+21|1899-12-30 14:03:09|1715983389000|2024-05-17 14:03:09\n"
         "2.5|0.25|1899-12-30 14:03:09|1715983389250|2024-05-17 14:03:09\n"
         "9.9e+37|9.9e+21|1899-12-30 14:03:10|1715983389500|2024-05-17 14:03:09\n"},
        {"select count(read_value) as sum_num ,min(read_value_2ND) as min_num from read", "3|0.25\n"},
        {"select avg(read_value) as avg_num ,count(read_value) as sum_num ,max(read_value) as max_num ,"
         "min(read_value) as min_num from read",
         "3.3e+37|3|9.9e+37|1.5\n"},
        {"select count(read_value) as sum_num from read", "3\n"},
        {"select * from read where read_value > 2.000000 and read_value < 3.000000",
         "2.5|0.25|1899-12-30 14:03:09|1715983389250\n"},
    };
    for (const Case& c : cases) {
        const records_test::ProgramRun run = RunProgram(dir.path(), {"/usr/bin/sqlite3", path(2), c.sql});
        EXPECT_EQ(run.status, 0) << c.sql << "\n" << run.out;
        EXPECT_EQ(run.out, c.expected) << c.sql;
    }
}

// The time of day of a run past midnight starts again at 0, the stamps keep
// counting; and a wall clock set back an hour in the middle of the run
// changes the time of day but never sends a stamp back.
TEST_F(ReadingStampTest, StampsKeepTheOrderAcrossMidnightAndAWallClockSetBack) {
    local.now = {2024, 5, 17, 23, 59, 58};
    desk::RecordWriter w;
    ASSERT_TRUE(open(w, 4).ok());
    const desk::TimeOfDay times[] = {{23, 59, 58}, {23, 59, 59}, {0, 0, 0}, {0, 0, 1}, {23, 0, 2}, {23, 0, 3}};
    for (std::size_t i = 0; i < std::size(times); ++i) {
        if (i == 4) bench.wall -= 3600 * 1000;  // the wall clock is set back: the stamps do not follow
        ASSERT_TRUE(desk::AppendReading(w, static_cast<double>(i), std::nullopt, times[i]).ok());
        bench.steady += 1000;
    }
    w.Close();
    const auto stamps = stampsInRowOrder(path(4));
    ASSERT_EQ(stamps.size(), std::size(times));
    EXPECT_TRUE(strictlyIncreasing(stamps));
    EXPECT_EQ(stamps.back() - stamps.front(), 5000);

    // Ordered by stamp, the readings come in the order they were taken;
    // ordered by the time of day they would not.
    db::Connection c = OpenForCheck(path(4));
    std::vector<double> byStamp, byTime;
    for (db::ResultSet rs = c.query("SELECT read_value FROM read ORDER BY read_stamp"); !rs.isEnd(); rs.moveNext())
        byStamp.push_back(*rs.field(0).toDouble());
    for (db::ResultSet rs = c.query("SELECT read_value FROM read ORDER BY read_time"); !rs.isEnd(); rs.moveNext())
        byTime.push_back(*rs.field(0).toDouble());
    EXPECT_EQ(byStamp, (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_NE(byTime, byStamp);
}

// Twenty readings within one second all get their own stamp: 50 ms apart
// as the steady clock counts them, and still distinct and in order when the
// clock moves more coarsely than the readings come (here, not at all).
TEST_F(ReadingStampTest, TwentyReadingsInOneSecondHaveDistinctStamps) {
    for (const int stepMs : {50, 0}) {
        SCOPED_TRACE(stepMs);
        const int n = stepMs == 50 ? 5 : 6;
        desk::RecordWriter w;
        ASSERT_TRUE(open(w, n).ok());
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(desk::AppendReading(w, i, std::nullopt, {14, 3, 9}).ok());
            bench.steady += stepMs;
        }
        w.Close();
        const auto stamps = stampsInRowOrder(path(n));
        ASSERT_EQ(stamps.size(), 20u);
        EXPECT_TRUE(strictlyIncreasing(stamps));
        EXPECT_LT(stamps.back() - stamps.front(), 1000);
        if (stepMs == 50) {
            EXPECT_EQ(stamps[1] - stamps[0], 50);
        }
    }
}

// A meter that answers from a script: what the burst asks and when.
class CountingMeter final : public desk::ReadingSource {
public:
    explicit CountingMeter(BenchClocks& clocks) : clocks_(clocks) {}
    std::optional<std::string> Ask(const std::string&, std::string&) override {
        clocks_.steady += 40;  // the meter's reply time
        return "+1.00000000E+00";
    }

private:
    BenchClocks& clocks_;
};

// The burst stamps each reading when it asks for it, before the reply.
TEST_F(ReadingStampTest, TheBurstStampsEachReadingWhenItIsAskedFor) {
    desk::RecordWriter w;
    ASSERT_TRUE(open(w, 7).ok());
    CountingMeter meter(bench);
    desk::BurstHooks hooks;
    hooks.now = local.clock();
    ASSERT_EQ(desk::TakeReadings(meter, w, 3, hooks).committed, 3);
    w.Close();
    EXPECT_EQ(stampsInRowOrder(path(7)), (std::vector<std::int64_t>{1715983389000, 1715983389040, 1715983389080}));
}

// A record made before stamps were kept gets its new readings without one,
// and its table stays exactly as it was; every reader reads it as before.
TEST_F(ReadingStampTest, ARecordWithoutTheStampColumnIsAppendedToUnchanged) {
    const std::string old = path(9);
    ASSERT_NO_FATAL_FAILURE(testing_support::MakeUnstampedRecordFile(old));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(old));
        ASSERT_TRUE(c.execute("INSERT INTO read_date VALUES('2023-01-02 03:04:05')"));
        ASSERT_TRUE(c.execute("INSERT INTO read VALUES(1.0, 9.9e21, '1899-12-30 03:04:06')"));
    }
    auto schemaOf = [&old] {
        db::Connection c = OpenForCheck(old);
        return c.query("SELECT sql FROM sqlite_schema WHERE name = 'read'").field(0).text();
    };
    const std::string before = schemaOf();

    desk::RecordWriter w;
    const desk::OpenRecordResult opened = open(w, 9);
    ASSERT_TRUE(opened.ok()) << opened.error;
    EXPECT_TRUE(opened.existed);
    EXPECT_FALSE(w.stamped());
    ASSERT_TRUE(desk::AppendReading(w, 2.0, 0.5, {14, 3, 9}, 1715983389000).ok());
    w.Close();

    EXPECT_EQ(schemaOf(), before);
    db::Connection reader;
    ASSERT_TRUE(desk::OpenRecordForReading(reader, old).ok());
    const auto stamped = desk::HasStampColumn(reader);
    ASSERT_TRUE(stamped.ok());
    EXPECT_FALSE(stamped.value);
    const auto page = desk::ReadPage(reader, 0);
    ASSERT_TRUE(page.ok()) << page.error;
    ASSERT_EQ(page.value.size(), 2u);
    EXPECT_EQ(page.value[1].value, 2.0);
    EXPECT_EQ(page.value[1].secondValue, 0.5);
    EXPECT_EQ(page.value[1].time, (desk::TimeOfDay{14, 3, 9}));
}

} // namespace
