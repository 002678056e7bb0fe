// Time stamps on the command line: the precise text export, the span and
// rate of "rvctl stats", and "rvctl log --reconnect" outliving a meter that
// goes away, with the real rvsim stopped and started again on its port.
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"
#include "sim/rvsim/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/RvctlRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>
#include <regex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rvsim_test::ChildProcess;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

using Outcome = testing_support::RvctlOutcome;
using testing_support::rvctl;

struct StampedRow {
    double value;
    std::int64_t stamp;
};

std::vector<StampedRow> rowsOf(const std::string& path) {
    std::vector<StampedRow> rows;
    db::Connection c;
    db::OpenOptions o;
    o.mode = db::OpenMode::ReadOnly;
    if (!c.open(path, o)) return rows;
    for (db::ResultSet rs = c.query("SELECT read_value, read_stamp FROM read ORDER BY rowid"); !rs.isEnd();
         rs.moveNext())
        rows.push_back({rs.field(0).toDouble().value_or(0), rs.field(1).toInteger().value_or(-1)});
    return rows;
}

// Runs in a program folder "bench" of its own (records in bench/DB), with
// the local time zone five hours behind UTC and no summer time.
class RvctlStamps : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        fs::create_directories(program() + "/DB");
        fs::current_path(program());
        ::tzset();
    }
    void TearDown() override {
        fs::current_path(saved);
        zone.reset();
        ::tzset();
    }
    std::string program() const { return dir.path() + "/bench"; }
    std::string record(int n) const { return desk::RecordFilePath(program() + "/DB", n); }

    // Record `n` started 2024-05-17 14:03:09 local, with readings 1.5, 2.5
    // (second value 0.25) and 3.5 stamped 0, 50 and 1050 ms after
    // 2024-05-17 22:03:09.000 UTC.
    void writeStamped(int n) {
        std::int64_t steady = 0;
        desk::RecordWriterOptions options;
        options.stamps = {[&steady] { return steady; }, [] { return std::int64_t{1715983389000}; }};
        desk::RecordWriter w;
        const desk::Clock started = [] { return desk::LocalDateTime{2024, 5, 17, 14, 3, 9}; };
        ASSERT_TRUE(desk::OpenRecordForWriting(w, program() + "/DB", n, started, options).ok());
        const struct {
            std::int64_t at;
            double value;
            std::optional<double> second;
        } readings[] = {{0, 1.5, std::nullopt}, {50, 2.5, 0.25}, {1050, 3.5, std::nullopt}};
        for (const auto& r : readings) {
            steady = r.at;
            ASSERT_TRUE(desk::AppendReading(w, r.value, r.second, {17, 3, 9}).ok());
        }
    }
    // Record `n` with one reading for each of `stamps`, stamped so.
    void writePlanted(int n, const std::vector<std::int64_t>& stamps) {
        {
            desk::RecordWriter w;
            const desk::Clock started = [] { return desk::LocalDateTime{2024, 5, 17, 14, 3, 9}; };
            ASSERT_TRUE(desk::OpenRecordForWriting(w, program() + "/DB", n, started).ok());
            for (std::size_t i = 0; i < stamps.size(); ++i)
                ASSERT_TRUE(desk::AppendReading(w, 1.0 + static_cast<double>(i), std::nullopt, {17, 3, 9}).ok());
        }
        db::Connection c;
        ASSERT_TRUE(c.open(record(n)));
        for (std::size_t i = 0; i < stamps.size(); ++i)
            ASSERT_TRUE(c.execute("UPDATE read SET read_stamp = ?1 WHERE rowid = ?2",
                                  {db::Value(stamps[i]), db::Value(static_cast<std::int64_t>(i + 1))}));
    }
    // Record `n` as records were made before stamps were kept.
    void writeUnstamped(int n) {
        db::Connection c;
        db::OpenOptions create;
        create.mode = db::OpenMode::Create;
        ASSERT_TRUE(c.open(record(n), create));
        ASSERT_TRUE(c.execute("CREATE TABLE read(read_value REAL, read_value_2ND REAL, read_time DATETIME)"));
        ASSERT_TRUE(c.execute("CREATE TABLE read_date(r_date DATETIME)"));
        ASSERT_TRUE(c.execute("INSERT INTO read_date VALUES('2023-01-02 03:04:05')"));
        ASSERT_TRUE(c.execute("INSERT INTO read VALUES(1.0, 9.9e21, '1899-12-30 03:04:06'), "
                              "(2.0, 9.9e21, '1899-12-30 03:04:07')"));
    }

    TempFolder dir;
    fs::path saved;
    std::optional<ScopedEnv> zone{std::in_place, "TZ", "EST5"};
};

TEST_F(RvctlStamps, ThePreciseExportAddsLocalDateTimesAndThePlainOneStaysAsItWas) {
    writeStamped(2);
    Outcome precise = rvctl({"export", "2", "-", "--precise"});
    ASSERT_EQ(precise.status, 0) << precise.err;
    EXPECT_EQ(precise.out,
              "Time,Value,Value_2ND,LocalDateTime,DateTime : ( 24 / 05 / 17 -- 14 : 03 : 09 )\r\n"
              "\"17 : 03 : 09\",1.50000000000000, ,2024-05-17T17:03:09.000\r\n"
              "\"17 : 03 : 09\",2.50000000000000,0.25000000000000,2024-05-17T17:03:09.050\r\n"
              "\"17 : 03 : 09\",3.50000000000000, ,2024-05-17T17:03:10.050\r\n");
    EXPECT_EQ(precise.err, "");

    Outcome plain = rvctl({"export", "2", "-"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out,
              "Time,Value,Value_2ND, ,DateTime : ( 24 / 05 / 17 -- 14 : 03 : 09 )\r\n"
              "\"17 : 03 : 09\",1.50000000000000, \r\n"
              "\"17 : 03 : 09\",2.50000000000000,0.25000000000000\r\n"
              "\"17 : 03 : 09\",3.50000000000000, \r\n");

    // A record made before stamps were kept: the fields stay empty, and the user is told why.
    writeUnstamped(5);
    Outcome old = rvctl({"export", "5", "-", "--precise"});
    ASSERT_EQ(old.status, 0) << old.err;
    EXPECT_EQ(old.out,
              "Time,Value,Value_2ND,LocalDateTime,DateTime : ( 23 / 01 / 02 -- 03 : 04 : 05 )\r\n"
              "\"03 : 04 : 06\",1.00000000000000, ,\r\n"
              "\"03 : 04 : 07\",2.00000000000000, ,\r\n");
    EXPECT_NE(old.err.find("record 5 was made before time stamps were kept"), std::string::npos) << old.err;

    EXPECT_EQ(rvctl({"export", "2", "-", "--fast"}).status, 2);
}

TEST_F(RvctlStamps, StatsGiveSpanRateAndLongestGapWhenTheRecordHasStamps) {
    writeStamped(2);
    Outcome stats = rvctl({"stats", "2"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_EQ(stats.out,
              "count 3\nmax 3.5000000\nmin 1.5000000\naverage 2.5000000\n"
              "first 2024-05-17T17:03:09.000\nlast 2024-05-17T17:03:10.050\nspan 1.050 s\n"
              "rate 1.905 readings/s\nlongest gap 1.000 s after reading 2\n");

    writeUnstamped(5);
    stats = rvctl({"stats", "5"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_EQ(stats.out, "count 2\nmax 2.0000000\nmin 1.0000000\naverage 1.5000000\n");
}

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

// Two stamps may lie further apart than a 64-bit difference reaches; the
// longest gap is still found and shown as it is, and a gap back in time is
// below zero.
TEST_F(RvctlStamps, TheLongestGapIsRightWhereTheStampsLieAtTheEndsOfTheRange) {
    const struct {
        std::vector<std::int64_t> stamps;
        const char* gapLine;
    } cases[] = {
        {{kLowest, kHighest}, "longest gap 18446744073709552.000 s after reading 1\n"},
        {{kHighest, kLowest}, "longest gap -18446744073709552.000 s after reading 1\n"},
        {{0, kHighest, kLowest}, "longest gap 9223372036854776.000 s after reading 1\n"},
        // 2^64 - 2 ms, then back, then 2^64 - 1 ms: the two differ below a real's precision.
        {{kLowest, kHighest - 1, kLowest, kHighest}, "longest gap 18446744073709552.000 s after reading 3\n"},
        {{1715983389000, 1715983389250, 1715983389000, 1715983390250},
         "longest gap 1.250 s after reading 3\n"},
    };
    int n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        writePlanted(n, c.stamps);
        const Outcome stats = rvctl({"stats", std::to_string(n)});
        ASSERT_EQ(stats.status, 0) << stats.err;
        EXPECT_NE(stats.out.find(c.gapLine), std::string::npos) << stats.out;
        ++n;
    }
}

// Local date-times are shown for the years 0000 to 9999; a stamp beyond is
// shown as its stored number, never as a made-up date.
TEST_F(RvctlStamps, AStampBeyondTheCalendarIsShownAsItsStoredNumber) {
    const struct {
        std::int64_t stamp;
        const char* shown;
    } cases[] = {
        {1715983389250, "2024-05-17T17:03:09.250"},
        {253402318799999, "9999-12-31T23:59:59.999"},  // the last local millisecond of 9999
        {253402318800000, "253402318800000"},
        {-62167201200000, "0000-01-01T00:00:00.000"},  // the first local millisecond of year 0
        {-62167201200001, "-62167201200001"},
        {kHighest, "9223372036854775807"},
        {kLowest, "-9223372036854775808"},
    };
    std::vector<std::int64_t> stamps;
    for (const auto& c : cases) stamps.push_back(c.stamp);
    writePlanted(2, stamps);
    const Outcome precise = rvctl({"export", "2", "-", "--precise"});
    ASSERT_EQ(precise.status, 0) << precise.err;
    std::vector<std::string> lastFields;
    for (std::size_t at = precise.out.find("\r\n"); at != std::string::npos && at + 2 < precise.out.size();) {
        const std::size_t end = precise.out.find("\r\n", at + 2);
        const std::string line = precise.out.substr(at + 2, end - at - 2);
        lastFields.push_back(line.substr(line.rfind(',') + 1));
        at = end;
    }
    ASSERT_EQ(lastFields.size(), std::size(cases)) << precise.out;
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lastFields[i], cases[i].shown) << i;

    const Outcome stats = rvctl({"stats", "2"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find("first -9223372036854775808\nlast 9223372036854775807\n"), std::string::npos)
        << stats.out;
}

// rvsim serving one RV-7310 on a port of loopback, as a program of its own.
class Rvsim {
public:
    Rvsim(const std::string& serial, int port) {
        process_.emplace(RVSIM_PATH, std::vector<std::string>{"--model", "RV-7310", "--serial", serial, "--port",
                                                               std::to_string(port), "--delay", "10"});
        std::smatch m;
        const auto line = process_->readLine(5s);
        if (line && std::regex_search(*line, m, std::regex(R"(127\.0\.0\.1:(\d+))"))) port_ = std::stoi(m[1]);
    }
    int port() const { return port_; }
    // Ends it as a user's Ctrl-C does: every connection drops.
    void stop() {
        process_->signal(SIGTERM);
        process_->waitExit(5s);
    }

private:
    std::optional<ChildProcess> process_;
    int port_ = 0;
};

bool waitFor(const std::function<bool()>& done, std::chrono::seconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST_F(RvctlStamps, LogReconnectOutlivesTheMeterGoingAwayAndComingBack) {
    ScopedEnv noSimulatedBench("RV_VISA_SIM", std::nullopt);
    ScopedEnv noLanList("RV_VISA_RESOURCES", std::nullopt);
    ScopedEnv noLanFile("XDG_CONFIG_HOME", dir.path());
    zone.reset();
    ::tzset();

    auto meter = std::make_unique<Rvsim>("SN4242", 0);
    const int port = meter->port();
    ASSERT_GT(port, 0) << "rvsim did not start";
    const std::string resource = "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
    ChildProcess log(RVCTL_PATH, {"--timeout", "3000", "log", resource, "--record", "3", "--count", "300",
                                  "--reconnect"});
    ASSERT_TRUE(log.started());
    ASSERT_TRUE(waitFor([&] { return rowsOf(record(3)).size() >= 20; }, 20s)) << "rvctl log did not start";

    meter->stop();
    meter.reset();
    // Once the loss is told, the reading under way has been committed or dropped.
    ASSERT_TRUE(log.waitForError("searching\n", 20s)) << log.rest(true);
    const auto lostSeen = std::chrono::steady_clock::now();
    const std::size_t beforeLoss = rowsOf(record(3)).size();
    // Another meter of the same model on the same port is not the lost one.
    const std::size_t toldBefore = log.errorReadSoFar();
    auto stranger = std::make_unique<Rvsim>("SN9999", port);
    ASSERT_EQ(stranger->port(), port);
    ASSERT_TRUE(log.waitForError("not taken", 30s, toldBefore)) << log.rest(true);
    EXPECT_EQ(rowsOf(record(3)).size(), beforeLoss) << "readings were taken from another meter";
    stranger->stop();
    stranger.reset();

    // The readings either side of the time away are at least that far apart.
    const auto awayAtLeast =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lostSeen).count();
    Rvsim back("SN4242", port);
    ASSERT_EQ(back.port(), port);
    const auto status = log.waitExit(60s);
    ASSERT_TRUE(status) << "rvctl log did not finish";
    const std::string err = log.rest(true);
    const std::string out = log.rest(false);
    EXPECT_EQ(*status, 0) << err;
    EXPECT_NE(out.find("300 readings committed to record 3"), std::string::npos) << out;

    // Said once, with the meter's model and serial, and the gap reported.
    const std::regex lost(R"(RV-7310 SNSN4242 lost at \d\d:\d\d:\d\d, searching\n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(err.begin(), err.end(), lost), std::sregex_iterator()), 1) << err;
    EXPECT_TRUE(std::regex_search(err, std::regex(R"(back at \d\d:\d\d:\d\d after \d+ s, 0 readings lost in the file\n)")))
        << err;
    EXPECT_NE(err.find("(RIVO,RV-7310,SN9999"), std::string::npos) << err;
    EXPECT_NE(err.find("not taken"), std::string::npos) << err;

    // One record: the readings before and after, each once, none made up.
    const auto rows = rowsOf(record(3));
    ASSERT_EQ(rows.size(), 300u);
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const StampedRow& r) { return r.value == 0.0; }));
    std::int64_t longestGap = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i].stamp, rows[i - 1].stamp) << "row " << i;
        longestGap = std::max(longestGap, rows[i].stamp - rows[i - 1].stamp);
    }
    EXPECT_GE(longestGap, awayAtLeast);
}

} // namespace
