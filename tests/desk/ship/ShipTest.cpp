#include "ShipFixture.h"

#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/ship/ReadingClock.h"
#include "desk/ship/ShipFolder.h"
#include "desk/ship/Shipper.h"
#include "support/TempFolder.h"

#include <fstream>
#include <limits>

namespace ship_test {
namespace {

using desk::ship::ShipOutcome;

std::string ReadLog(const std::string& path) { return testing_support::ReadBytes(path); }

TEST_F(ShipTest, ShipsARecordOnceAndResumesWhereTheServerEnds) {
    desk::RecordWriter writer;
    WriteRecord(RecordFolder(), 3, 1000, At(17, 14, 3, 9), 100, &writer);

    Outcome first = rvctl({"ship", "--to", Url(), "--bench", "bench-a"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("1000 rows shipped to "), std::string::npos) << first.out;
    EXPECT_EQ(first.out.find(cluster_->kPassword), std::string::npos) << "password shown: " << first.out;
    EXPECT_EQ(Count(), 1000);
    // Rows keep their place, value and time; the markers become what they mean.
    EXPECT_EQ(Value("SELECT count(DISTINCT position) || ',' || min(position) || ',' || max(position) FROM rv_readings"),
              "1000,1,1000");
    EXPECT_EQ(Value("SELECT value || ',' || second_value || ',' || read_time FROM rv_readings WHERE position = 1"),
              "100,-100,14:03:09");
    EXPECT_EQ(Value("SELECT count(*) FROM rv_readings WHERE second_value IS NULL"), "333");
    EXPECT_EQ(Value("SELECT count(*) FROM rv_readings WHERE value = 9.9e37"), "100");
    EXPECT_EQ(Value("SELECT bench || ',' || record || ',' || started || ',' || first_position FROM rv_records"),
              "bench-a,3,2026-03-17 14:03:09,1");
    // Without read_stamp a reading is taken on its record's day, in the bench's time zone.
    EXPECT_EQ(Value("SELECT extract(epoch FROM taken_at)::bigint FROM rv_readings WHERE position = 1"),
              std::to_string(desk::ship::LocalToEpochMs(At(17, 14, 3, 9)) / 1000));

    // Again: nothing doubled.
    Outcome again = rvctl({"ship", "--to", Url(), "--bench", "bench-a"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("0 rows shipped"), std::string::npos) << again.out;
    EXPECT_EQ(Count(), 1000);

    // New readings of the record go after the ones there.
    Append(writer, 25, 5000, {14, 10, 0});
    Outcome more = rvctl({"ship", "--to", Url(), "--bench", "bench-a", "--record", "3"});
    ASSERT_EQ(more.status, 0) << more.err;
    EXPECT_NE(more.out.find("25 rows shipped"), std::string::npos) << more.out;
    EXPECT_EQ(Count(), 1025);
    EXPECT_EQ(Value("SELECT value FROM rv_readings WHERE position = 1001"), "5000");
}

TEST_F(ShipTest, ARecordRestartedIntoItsFileDoesNotShipItsOldRowsAgain) {
    desk::RecordWriter writer;
    WriteRecord(RecordFolder(), 1, 5, At(17, 9, 0, 0), 0, &writer);
    ASSERT_EQ(rvctl({"ship", "--to", Url()}).status, 0);
    writer.Close();
    // Logging starts again into the same record: old rows stay, the start moves on.
    WriteRecord(RecordFolder(), 1, 3, At(17, 10, 0, 0), 50);
    Outcome shipped = rvctl({"ship", "--to", Url()});
    ASSERT_EQ(shipped.status, 0) << shipped.err;
    EXPECT_EQ(Count(), 8);
    EXPECT_EQ(Value("SELECT string_agg(started || ':' || position, ' ' ORDER BY position) FROM rv_readings "
                    "WHERE started = '2026-03-17 10:00:00'"),
              "2026-03-17 10:00:00:6 2026-03-17 10:00:00:7 2026-03-17 10:00:00:8");
    EXPECT_EQ(Value("SELECT first_position FROM rv_records WHERE started = '2026-03-17 10:00:00'"), "6");

    // A record deleted and made anew starts from its first row.
    ASSERT_TRUE(desk::DeleteRecord(RecordFolder(), 1).ok());
    WriteRecord(RecordFolder(), 1, 4, At(17, 11, 0, 0), 70);
    ASSERT_EQ(rvctl({"ship", "--to", Url()}).status, 0);
    EXPECT_EQ(Count("started = '2026-03-17 11:00:00'"), 4);
    EXPECT_EQ(Count(), 12);
}

TEST_F(ShipTest, ReadingsPastMidnightAndPreciseStampsGetTheirOwnInstants) {
    desk::RecordWriter writer;
    WriteRecord(RecordFolder(), 2, 1, At(17, 23, 59, 58), 1, &writer);
    Append(writer, 1, 2, {0, 0, 3});
    writer.Close();
    ASSERT_EQ(rvctl({"ship", "--to", Url()}).status, 0);
    EXPECT_EQ(Value("SELECT extract(epoch FROM max(taken_at) - min(taken_at)) FROM rv_readings"), "5.000000");

    // A record that keeps read_stamp: its stamp is the reading's instant.
    const std::string path = desk::RecordFilePath(RecordFolder(), 4);
    WriteRecord(RecordFolder(), 4, 2, At(18, 8, 0, 0), 10);
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path));
        ASSERT_TRUE(c.execute("ALTER TABLE read ADD COLUMN read_stamp INTEGER"));
        ASSERT_TRUE(c.execute("UPDATE read SET read_stamp = 1773820800123 + rowid"));
    }
    ASSERT_EQ(rvctl({"ship", "--to", Url(), "--record", "4"}).status, 0);
    EXPECT_EQ(Value("SELECT string_agg((extract(epoch FROM taken_at) * 1000)::bigint || '/' || "
                    "(extract(epoch FROM read_stamp) * 1000)::bigint, ' ' ORDER BY position) FROM rv_readings "
                    "WHERE record = 4"),
              "1773820800124/1773820800124 1773820800125/1773820800125");

    // A stamp no instant can have (planted at the bottom of the range) is
    // refused by the server with the rest of its batch, and said.
    WriteRecord(RecordFolder(), 5, 2, At(18, 9, 0, 0), 20);
    {
        db::Connection c;
        ASSERT_TRUE(c.open(desk::RecordFilePath(RecordFolder(), 5)));
        ASSERT_TRUE(c.execute("ALTER TABLE read ADD COLUMN read_stamp INTEGER"));
        ASSERT_TRUE(c.execute("UPDATE read SET read_stamp = CASE rowid WHEN 1 THEN -1500 ELSE -9223372036854775807 - 1 END"));
    }
    const Outcome planted = rvctl({"ship", "--to", Url(), "--record", "5"});
    EXPECT_EQ(planted.status, 1);
    EXPECT_NE(planted.err.find("refused a batch of 2 rows"), std::string::npos) << planted.err;
    EXPECT_EQ(Count("record = 5"), 0);
}

TEST_F(ShipTest, AShipperKilledInTheMiddleLeavesWholeBatchesAndTheRerunShipsEachRowOnce) {
    constexpr int kRows = 200000;
    WriteRecord(RecordFolder(), 5, kRows, At(17, 8, 0, 0));
    RvctlProcess shipper(Program(), {"ship", "--to", Url(), "--batch", "500"}, folder_.file("kill.log"));
    ASSERT_TRUE(WaitFor([&] { return Count() >= 2000; })) << ReadLog(folder_.file("kill.log"));
    EXPECT_EQ(shipper.Stop(SIGKILL), -SIGKILL);
    const std::int64_t left = Count();
    ASSERT_LT(left, kRows) << "the shipper finished before it was killed; the test needs a larger record";
    EXPECT_EQ(left % 500, 0) << "a batch was half written";

    Outcome rerun = rvctl({"ship", "--to", Url()});
    ASSERT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_EQ(Count(), kRows);
    EXPECT_EQ(Value("SELECT count(DISTINCT position) FROM rv_readings"), std::to_string(kRows));
    EXPECT_EQ(Value("SELECT sum(value) FILTER (WHERE value < 1e30) FROM rv_readings"),
              Value("SELECT sum(v) FROM generate_series(0, " + std::to_string(kRows - 1) +
                    ") AS v WHERE v % 10 <> 9"));
}

TEST_F(ShipTest, AServerThatGoesAwayInTheMiddleOfABatchLosesThatBatchWholeAndTheNextRunResumes) {
    constexpr int kRows = 6000;
    WriteRecord(RecordFolder(), 6, kRows, At(17, 8, 0, 0));
    desk::ship::ShipSettings settings;
    settings.address = Url();
    settings.bench = "lab";
    settings.batchRows = 1000;
    desk::ship::Shipper shipper(settings);
    ASSERT_TRUE(shipper.Connect().ok());
    desk::ship::ShipHooks hooks;
    int batches = 0;
    // The server stops between two batches: the next one meets a broken connection.
    hooks.committed = [&](std::int64_t, std::int64_t, std::int64_t, std::int64_t) {
        if (++batches == 2) cluster_->Stop();
    };
    desk::ship::RecordShipReport report;
    const ShipOutcome lost = shipper.ShipRecord(desk::RecordFilePath(RecordFolder(), 6), 6, hooks, report);
    ASSERT_TRUE(cluster_->StartServer()) << cluster_->error();
    EXPECT_EQ(lost.kind, ShipOutcome::Kind::Lost) << lost.message;
    EXPECT_NE(lost.message.find("rolled that batch back"), std::string::npos) << lost.message;
    EXPECT_EQ(lost.message.find(cluster_->kPassword), std::string::npos) << lost.message;
    EXPECT_EQ(Count(), 2000);

    hooks.committed = nullptr;
    const ShipOutcome resumed = shipper.ShipRecord(desk::RecordFilePath(RecordFolder(), 6), 6, hooks, report);
    ASSERT_TRUE(resumed.ok()) << resumed.message;
    EXPECT_EQ(report.added, kRows - 2000);
    EXPECT_EQ(report.behind, 0);
    EXPECT_EQ(Count(), kRows);
}

TEST_F(ShipTest, FollowingShipsNewRowsAndWaitsOutAServerThatIsAway) {
    desk::RecordWriter writer;
    WriteRecord(RecordFolder(), 1, 100, At(17, 8, 0, 0), 0, &writer);
    ASSERT_EQ(rvctl({"ship", "--to", Url(), "--record", "2"}).status, 1);  // makes the tables; there is no record 2
    // A follower started while the server is away waits for it.
    ASSERT_TRUE(cluster_->Stop());
    RvctlProcess follower(Program(), {"ship", "--to", Url(), "--follow", "--bench", "b1"}, folder_.file("follow.log"));
    ASSERT_TRUE(WaitFor([&] { return ReadLog(folder_.file("follow.log")).find("trying again") != std::string::npos; },
                        30s))
        << ReadLog(folder_.file("follow.log"));
    ASSERT_TRUE(cluster_->StartServer()) << cluster_->error();
    ASSERT_TRUE(WaitFor([&] { return Count() == 100; })) << ReadLog(folder_.file("follow.log"));

    Append(writer, 50, 100, {8, 1, 0});
    ASSERT_TRUE(WaitFor([&] { return Count() == 150; })) << ReadLog(folder_.file("follow.log"));

    const std::size_t toldBefore = ReadLog(folder_.file("follow.log")).size();
    ASSERT_TRUE(cluster_->Stop());
    Append(writer, 50, 150, {8, 2, 0});  // the bench logs on while the server is away
    ASSERT_TRUE(WaitFor(
        [&] { return ReadLog(folder_.file("follow.log")).find("trying again", toldBefore) != std::string::npos; },
        30s))
        << ReadLog(folder_.file("follow.log"));
    ASSERT_TRUE(cluster_->StartServer()) << cluster_->error();
    Append(writer, 50, 200, {8, 3, 0});
    ASSERT_TRUE(WaitFor([&] { return Count() == 250; })) << ReadLog(folder_.file("follow.log"));
    EXPECT_EQ(Value("SELECT count(DISTINCT position) || ',' || max(position) FROM rv_readings"), "250,250");

    // Ctrl-C ends the follower through its own handler: it says what it
    // shipped and exits with 128 + the signal's number.
    EXPECT_EQ(follower.Stop(SIGINT), 128 + SIGINT);
    const std::string log = ReadLog(folder_.file("follow.log"));
    EXPECT_NE(log.find("answers again"), std::string::npos) << log;
    EXPECT_NE(log.find("250 rows shipped to"), std::string::npos) << log;
    EXPECT_EQ(log.find(cluster_->kPassword), std::string::npos) << log;
}

TEST_F(ShipTest, TwoBenchesShipIntoOneDatabaseAtOnce) {
    testing_support::TempFolder other;
    fs::create_directories(other.path() + "/DB");
    WriteRecord(RecordFolder(), 1, 3000, At(17, 8, 0, 0), 0);
    WriteRecord(other.path() + "/DB", 1, 2000, At(17, 8, 0, 0), 0);
    // Both start on an empty database, so both make the tables at once.
    RvctlProcess a(Program(), {"ship", "--to", Url(), "--bench", "north", "--batch", "100"}, folder_.file("a.log"));
    RvctlProcess b(other.path(), {"ship", "--to", Url(), "--bench", "south", "--batch", "100"},
                   folder_.file("b.log"));
    EXPECT_EQ(a.Wait(), 0) << ReadLog(folder_.file("a.log"));
    EXPECT_EQ(b.Wait(), 0) << ReadLog(folder_.file("b.log"));
    EXPECT_EQ(Count("bench = 'north'"), 3000);
    EXPECT_EQ(Count("bench = 'south'"), 2000);
    EXPECT_EQ(Value("SELECT string_agg(bench, ',' ORDER BY bench) FROM rv_records"), "north,south");

    // The same bench shipping twice at once still stores each row once.
    WriteRecord(RecordFolder(), 2, 4000, At(17, 9, 0, 0), 0);
    RvctlProcess c(Program(), {"ship", "--to", Url(), "--bench", "north", "--batch", "100"}, folder_.file("c.log"));
    RvctlProcess d(Program(), {"ship", "--to", Url(), "--bench", "north", "--batch", "100"}, folder_.file("d.log"));
    EXPECT_EQ(c.Wait(), 0) << ReadLog(folder_.file("c.log"));
    EXPECT_EQ(d.Wait(), 0) << ReadLog(folder_.file("d.log"));
    EXPECT_EQ(Count("bench = 'north' AND record = 2"), 4000);
}

// Rows put into a record at positions of its own choosing, as the engine
// allows: values follow the position, the time of day is 09:00:00.
void PlantRows(const std::string& path, const std::vector<std::int64_t>& positions) {
    db::Connection c;
    ASSERT_TRUE(c.open(path)) << c.error();
    for (const std::int64_t position : positions)
        ASSERT_TRUE(c.execute("INSERT INTO read (rowid, read_value, read_value_2ND, read_time) "
                              "VALUES (?1, ?2, 9.9e21, '1899-12-30 09:00:00')",
                              {db::Value(position), db::Value(static_cast<double>(position % 1000))}))
            << c.error();
}

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();

TEST_F(ShipTest, RowsAtOrBelowZeroAreShippedOnceWithTheRest) {
    const std::string path = desk::RecordFilePath(RecordFolder(), 2);
    WriteRecord(RecordFolder(), 2, 5, At(17, 9, 0, 0));
    PlantRows(path, {kLowest, -7, 0});
    desk::ship::ShipSettings settings;
    settings.address = Url();
    settings.batchRows = 2;  // batches across zero and from the lowest position on
    const struct {
        bool stopAfterOneBatch;
        std::int64_t added, behind;
    } runs[] = {{true, 2, 6}, {false, 6, 0}, {false, 0, 0}};
    for (const auto& run : runs) {
        desk::ship::Shipper shipper(settings);  // a new run knows only what the server holds
        desk::ship::ShipHooks hooks;
        int asked = 0;
        if (run.stopAfterOneBatch) hooks.stopRequested = [&asked] { return ++asked > 1; };
        desk::ship::RecordShipReport report;
        const ShipOutcome shipped = shipper.ShipRecord(path, 2, hooks, report);
        ASSERT_TRUE(shipped.ok()) << shipped.message;
        EXPECT_EQ(report.added, run.added);
        EXPECT_EQ(report.behind, run.behind);
    }
    EXPECT_EQ(Value("SELECT string_agg(position::text, ',' ORDER BY position) FROM rv_readings"),
              "-9223372036854775808,-7,0,1,2,3,4,5");
    EXPECT_EQ(Value("SELECT first_position FROM rv_records"), "1");

    // Rows at or below zero that a server of an earlier run lacks while it holds
    // the later ones are found and shipped; the rows there are not sent again.
    WriteRecord(RecordFolder(), 4, 5, At(17, 9, 30, 0));
    ASSERT_EQ(rvctl({"ship", "--to", Url(), "--record", "4"}).status, 0);
    PlantRows(desk::RecordFilePath(RecordFolder(), 4), {-3, 0});
    Outcome late = rvctl({"ship", "--to", Url(), "--record", "4"});
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_NE(late.out.find("2 rows shipped"), std::string::npos) << late.out;
    EXPECT_EQ(Value("SELECT string_agg(position::text, ',' ORDER BY position) FROM rv_readings WHERE record = 4"),
              "-3,0,1,2,3,4,5");
    Outcome again = rvctl({"ship", "--to", Url(), "--record", "4"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("0 rows shipped"), std::string::npos) << again.out;
}

// An earlier start whose last row sits at the lowest position, or at 0: the
// restarted record goes on right after it, none of the earlier rows shipped
// again under the new start.
TEST_F(ShipTest, ARestartAfterRowsAtOrBelowZeroShipsOnlyTheNewRows) {
    const struct {
        std::vector<std::int64_t> earlier;
        const char* newPositions;
        const char* firstPosition;
    } cases[] = {
        {{kLowest}, "-9223372036854775807,-9223372036854775806,-9223372036854775805", "-9223372036854775807"},
        {{-2, 0}, "1,2,3", "1"},
    };
    int number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(number);
        const std::string path = desk::RecordFilePath(RecordFolder(), number);
        WriteRecord(RecordFolder(), number, 0, At(17, 9, 0, 0));
        PlantRows(path, c.earlier);
        const Outcome first = rvctl({"ship", "--to", Url(), "--record", std::to_string(number)});
        ASSERT_EQ(first.status, 0) << first.out << first.err;
        const std::string ofRecord = "record = " + std::to_string(number);
        ASSERT_EQ(Count(ofRecord), static_cast<std::int64_t>(c.earlier.size()));
        WriteRecord(RecordFolder(), number, 3, At(17, 10, 0, 0), 50);
        // Twice: a later run reads the start's first position back from the server.
        for (int run = 0; run < 2; ++run) {
            Outcome shipped = rvctl({"ship", "--to", Url(), "--record", std::to_string(number)});
            ASSERT_EQ(shipped.status, 0) << shipped.err;
        }
        EXPECT_EQ(Value("SELECT string_agg(position::text, ',' ORDER BY position) FROM rv_readings WHERE " +
                        ofRecord + " AND started = '2026-03-17 10:00:00'"),
                  c.newPositions);
        EXPECT_EQ(Value("SELECT first_position FROM rv_records WHERE " + ofRecord +
                        " AND started = '2026-03-17 10:00:00'"),
                  c.firstPosition);
        EXPECT_EQ(Count(ofRecord), static_cast<std::int64_t>(c.earlier.size()) + 3);
        ++number;
    }
}

struct BadServerCase {
    const char* name;
    std::string (*address)(const testing_support::PgCluster&, const std::string& database);
    const char* setup;  // SQL run first, or nullptr
    const char* message;
};

class ShipRefusal : public ShipTest, public ::testing::WithParamInterface<BadServerCase> {};

TEST_P(ShipRefusal, NamesTheCauseWithoutThePassword) {
    WriteRecord(RecordFolder(), 1, 10, At(17, 8, 0, 0));
    const BadServerCase& c = GetParam();
    if (c.setup) {
        pg::Connection admin;
        ASSERT_TRUE(admin.open(Url()));
        std::stringstream statements(c.setup);
        for (std::string sql; std::getline(statements, sql, ';');) ASSERT_TRUE(admin.execute(sql).ok()) << sql;
    }
    const std::string address = c.address(*cluster_, database_);
    Outcome refused = rvctl({"ship", "--to", address});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    for (const char* secret : {"secret", "wrongpass", "pa%zzss"})
        EXPECT_EQ(refused.err.find(secret), std::string::npos) << refused.err;
    if (c.setup) {
        // The other table is left as it was.
        EXPECT_EQ(Value("SELECT count(*) FROM information_schema.columns WHERE table_name = 'rv_readings'"), "2");
        EXPECT_EQ(Value("SELECT count(*) FROM rv_readings"), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ShipRefusal,
    ::testing::Values(
        BadServerCase{"NotAnAddress",
                      [](const testing_support::PgCluster& pg, const std::string& db) {
                          return "postgresql://rvtest:pa%zzss@127.0.0.1:" + std::to_string(pg.port()) + "/" + db;
                      },
                      nullptr, "is not a PostgreSQL address"},
        BadServerCase{"WrongPassword",
                      [](const testing_support::PgCluster& pg, const std::string& db) {
                          return pg.Url(db, "wrongpass");
                      },
                      nullptr, "refused the login"},
        BadServerCase{"NobodyListens",
                      [](const testing_support::PgCluster&, const std::string& db) {
                          return "postgresql://rvtest:secret@127.0.0.1:" +
                                 std::to_string(testing_support::PgCluster::FreePort()) + "/" + db;
                      },
                      nullptr, "no PostgreSQL server answers at postgresql://rvtest:****@127.0.0.1:"},
        BadServerCase{"TableOfAnotherShape",
                      [](const testing_support::PgCluster& pg, const std::string& db) { return pg.Url(db); },
                      "CREATE TABLE rv_readings (id integer, note text); INSERT INTO rv_readings VALUES (1, 'x')",
                      "a table rv_readings of another shape (id integer, note text)"}),
    [](const ::testing::TestParamInfo<BadServerCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ship_test
