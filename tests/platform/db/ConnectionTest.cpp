/*
 * Drives db::Connection against real database files in a fresh temporary folder per test, covering
 * open modes, the journal mode set on creation, engine error text surfaced through error(), write
 * locks with a busy timeout, when committed rows become visible, and parameter binding. Each test
 * builds its OpenOptions through mode() and opens, uses and closes its connections itself;
 * journalMode() reads the journal setting back with a query.
 */
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"
#include "platform/db/TableWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;

// The wait defaults to 1000 ms, which is how long a connection waits on a locked database before
// failing; the lock test passes 50 so that the failure comes quickly.
db::OpenOptions mode(db::OpenMode m, int busyMs = 1000) {
    db::OpenOptions o;
    o.mode = m;
    o.busyTimeoutMs = busyMs;
    return o;
}

std::string journalMode(db::Connection& c) {
    db::ResultSet rs = c.query("PRAGMA journal_mode");
    return rs.field(0).text();
}

// Neither ReadOnly nor ReadWrite creates a missing file. Both fail, and the engine's own message
// is kept in error().
TEST(Connection, CreateMakesAWalFileAndOnlyCreateMakesOne) {
    TempFolder dir;
    db::Connection c;
    EXPECT_FALSE(c.open(dir.file("ro.db"), mode(db::OpenMode::ReadOnly)));
    EXPECT_NE(c.error().find("unable to open database file"), std::string::npos) << c.error();
    // This line reuses the same Connection object after the failed open, so a failed open leaves
    // the object usable.
    EXPECT_FALSE(c.open(dir.file("rw.db"), mode(db::OpenMode::ReadWrite)));
    // These two checks show the failed opens left no empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ro.db")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("rw.db")));

    // Only Create makes the file, and it switches the journal to WAL as part of the open.
    ASSERT_TRUE(c.open(dir.file("new.db"), mode(db::OpenMode::Create))) << c.error();
    EXPECT_EQ(journalMode(c), "wal");
    ASSERT_TRUE(c.execute("CREATE TABLE t(x REAL)"));
    c.close();

    // The journal mode is kept in the file, so a read-only reader sees it too.
    ASSERT_TRUE(c.open(dir.file("new.db"), mode(db::OpenMode::ReadOnly))) << c.error();
    EXPECT_EQ(journalMode(c), "wal");
    // A write on a read-only connection fails at execute rather than at open, and the engine's
    // text names the cause.
    EXPECT_FALSE(c.execute("INSERT INTO t VALUES(1)"));
    EXPECT_NE(c.error().find("readonly"), std::string::npos) << c.error();
}

// Each of the three modes must fail in open() itself, not at a later statement. The error text
// must include both the engine's reason and the path. Afterwards the file's bytes must be
// unchanged and no -wal file may exist.
TEST(Connection, AFileThatIsNotADatabaseFailsAtOpenInEveryModeAndStaysAsItWas) {
    TempFolder dir;
    const std::string bytes(3000, 'x');
    const std::string path = dir.write("foreign.db", "This is not a database at all. " + bytes);
    for (auto m : {db::OpenMode::ReadOnly, db::OpenMode::ReadWrite, db::OpenMode::Create}) {
        db::Connection c;
        EXPECT_FALSE(c.open(path, mode(m)));
        EXPECT_FALSE(c.isOpen());
        EXPECT_NE(c.error().find("file is not a database"), std::string::npos) << c.error();
        EXPECT_NE(c.error().find(path), std::string::npos) << c.error();
    }
    EXPECT_EQ(ReadBytes(path), "This is not a database at all. " + bytes);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

// The holder keeps its immediate transaction open, which holds the write lock. The other
// connection waits only 50 ms, so its insert must fail well inside five seconds with the engine's
// "database is locked".
TEST(Connection, AWriteLockHeldElsewhereTimesOutWithTheEngineTextWhileReadersGoOn) {
    TempFolder dir;
    const std::string path = dir.file("locked.db");
    db::Connection holder;
    ASSERT_TRUE(holder.open(path, mode(db::OpenMode::Create)));
    ASSERT_TRUE(holder.execute("CREATE TABLE t(x REAL)"));
    ASSERT_TRUE(holder.execute("INSERT INTO t VALUES(1)"));
    ASSERT_TRUE(holder.beginImmediate());
    ASSERT_TRUE(holder.execute("INSERT INTO t VALUES(2)"));

    db::Connection other;
    ASSERT_TRUE(other.open(path, mode(db::OpenMode::ReadWrite, 50))) << other.error();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(other.execute("INSERT INTO t VALUES(3)"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(other.error().find("database is locked"), std::string::npos) << other.error();

    // Readers see the last commit, not the open transaction.
    db::ResultSet rs = other.query("SELECT count(*) FROM t");
    // The count is 1, not 2, because the holder's second insert is still uncommitted.
    EXPECT_EQ(rs.field(0).toInteger(), 1);
    // The counting cursor is closed before this connection tries to write again.
    rs.close();

    // Once the holder commits, the same insert that timed out now succeeds.
    ASSERT_TRUE(holder.commit());
    EXPECT_TRUE(other.execute("INSERT INTO t VALUES(3)")) << other.error();
}

// Each TableWriter::update() must be committed by the time it returns, even though the writing
// connection has a cursor open on the same table. For example, on the first pass i = 2, and the
// separate read-only reader must count 2 rows: the original row plus the new one.
TEST(Connection, ARowIsCommittedWhenUpdateReturnsEvenWithACursorOpenOnTheTable) {
    TempFolder dir;
    const std::string path = dir.file("commit.db");
    db::Connection writer;
    ASSERT_TRUE(writer.open(path, mode(db::OpenMode::Create)));
    ASSERT_TRUE(writer.execute("CREATE TABLE t(x REAL)"));
    ASSERT_TRUE(writer.execute("INSERT INTO t VALUES(1)"));
    db::ResultSet open = writer.query("SELECT x FROM t");
    ASSERT_FALSE(open.isEnd());

    db::TableWriter rows;
    ASSERT_TRUE(rows.open(writer, "t", {"x"}));
    db::Connection reader;
    ASSERT_TRUE(reader.open(path, mode(db::OpenMode::ReadOnly)));
    for (int i = 2; i <= 4; ++i) {
        rows.addNew();
        rows.set("x", db::Value(double(i)));
        ASSERT_TRUE(rows.update()) << rows.error();
        db::ResultSet count = reader.query("SELECT count(*) FROM t");
        EXPECT_EQ(count.field(0).toInteger(), i);
    }
}

// Text that looks like SQL is bound as a value through ?1 and ?2 and stored word for word. The
// quoted OR clause is compared as a plain string, so it matches no row.
TEST(Connection, StatementsAreCheckedAndParametersNeverBecomeSql) {
    TempFolder dir;
    db::Connection c;
    ASSERT_TRUE(c.open(dir.file("p.db"), mode(db::OpenMode::Create)));
    ASSERT_TRUE(c.execute("CREATE TABLE t(name TEXT, v REAL)"));
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES(?1, ?2)", {db::Value("x'); DROP TABLE t; --"), db::Value(1.5)}));
    db::ResultSet rs = c.query("SELECT v FROM t WHERE name = ?1", {db::Value("x' OR '1'='1")});
    EXPECT_TRUE(rs.ok());
    EXPECT_TRUE(rs.isEmpty());
    // -1e300 is below 1.5, so the single stored row matches, and its name comes back exactly as
    // stored.
    rs = c.query("SELECT name FROM t WHERE v > ?1", {db::Value(1e300 * -1)});
    EXPECT_EQ(rs.field("name").text(), "x'); DROP TABLE t; --");

    // execute() reports a syntax error by returning false and keeping the engine's text.
    EXPECT_FALSE(c.execute("SELEC nonsense"));
    EXPECT_NE(c.error().find("syntax error"), std::string::npos) << c.error();
    // A failed query still yields a ResultSet: ok() is false, error() carries the message, and
    // isEnd() is true, so a read loop over it stops at once.
    db::ResultSet bad = c.query("SELECT * FROM missing");
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("no such table: missing"), std::string::npos) << bad.error();
    EXPECT_TRUE(bad.isEnd());
}

} // namespace
