/*
 * Exercises db::ResultSet over a 25-row table that the fixture writes in one committed
 * transaction. The tests cover cursor movement and position, field lookup by name and by index,
 * empty results and aggregates, a row that stays readable after other statements run, and close().
 * A separate test pages through 35000 rows without the fixture. The helper x() turns a NULL x into
 * -1, which lets a single expected value stand for "at the end".
 */
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempFolder;

// A table of rows 0..n-1 with n in `x`, n*n in `sq` and NULL in `gap` for odd n.
class ResultSetTest : public ::testing::Test {
protected:
    // The fixture runs once per test, so every test starts from the same 25 rows in a new file.
    void SetUp() override {
        db::OpenOptions o;
        o.mode = db::OpenMode::Create;
        ASSERT_TRUE(c.open(dir.file("rs.db"), o));
        ASSERT_TRUE(c.execute("CREATE TABLE t(x INTEGER, sq REAL, gap REAL)"));
        // All 25 inserts go into one transaction, and the commit on the last line of SetUp makes
        // them visible in a single step.
        ASSERT_TRUE(c.beginImmediate());
        for (int i = 0; i < 25; ++i)
            ASSERT_TRUE(c.execute("INSERT INTO t VALUES(?1, ?2, ?3)",
                                  {db::Value(i), db::Value(double(i) * i), i % 2 ? db::Value() : db::Value(0.5)}));
        ASSERT_TRUE(c.commit());
    }
    TempFolder dir;
    db::Connection c;
};

// At the end, or when x is NULL, field("x") gives a null value, and value_or turns that into -1.
std::int64_t x(const db::ResultSet& rs) { return rs.field("x").toInteger().value_or(-1); }

TEST_F(ResultSetTest, MovesLikeTheReadersNeed) {
    db::ResultSet rs = c.query("SELECT x, sq, gap FROM t ORDER BY rowid");
    ASSERT_TRUE(rs.ok()) << rs.error();
    EXPECT_FALSE(rs.isEmpty());
    EXPECT_EQ(x(rs), 0);

    // Each step is applied to the cursor left by the step before, so move(n) is relative to the
    // current row. For example: from row 0, next goes to 1, forward 10 goes to 11, move(0) stays
    // at 11 and still returns true, and back 5 goes to 6.
    struct Step {
        const char* what;
        std::function<bool(db::ResultSet&)> move;
        bool result;
        std::int64_t expectX;  // -1: at the end
    };
    // Trace from row 0: move(24) lands exactly on the last row. Moving 25 runs past it and returns
    // false at the end. moveLast still works from the end, and move(-24) from row 24 returns to
    // row 0.
    const std::vector<Step> steps = {
        {"next", [](auto& r) { return r.moveNext(); }, true, 1},
        {"forward 10", [](auto& r) { return r.move(10); }, true, 11},
        {"forward 0", [](auto& r) { return r.move(0); }, true, 11},
        {"back 5", [](auto& r) { return r.move(-5); }, true, 6},
        {"last", [](auto& r) { return r.moveLast(); }, true, 24},
        {"next after last", [](auto& r) { return r.moveNext(); }, false, -1},
        {"next at end", [](auto& r) { return r.moveNext(); }, false, -1},
        {"first", [](auto& r) { return r.moveFirst(); }, true, 0},
        {"forward to the last row", [](auto& r) { return r.move(24); }, true, 24},
        {"first again", [](auto& r) { return r.moveFirst(); }, true, 0},
        {"forward past the end", [](auto& r) { return r.move(25); }, false, -1},
        {"last from the end", [](auto& r) { return r.moveLast(); }, true, 24},
        {"back from the last", [](auto& r) { return r.move(-24); }, true, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.move(rs), step.result);
        EXPECT_EQ(rs.isEnd(), step.expectX < 0);
        EXPECT_EQ(x(rs), step.expectX);
        // position() is checked only on a row. Because each x equals its zero-based row number,
        // the position must equal x.
        if (step.expectX >= 0) {
            EXPECT_EQ(rs.position(), step.expectX);
        }
    }
}

// Name lookup ignores case, while fieldNames() keeps each alias as written. An unknown name or an
// out-of-range index gives a null field instead of failing, and fieldIndex reports -1.
TEST_F(ResultSetTest, FieldsByNameAreCaseBlindAndNullAware) {
    db::ResultSet rs = c.query("SELECT x, sq AS Square, gap FROM t WHERE x = ?1", {db::Value(3)});
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.fieldNames(), (std::vector<std::string>{"x", "Square", "gap"}));
    EXPECT_EQ(rs.number("SQUARE"), 9.0);
    EXPECT_EQ(rs.number("square"), 9.0);
    EXPECT_TRUE(rs.field("gap").isNull());
    EXPECT_EQ(rs.number("gap"), std::nullopt);
    EXPECT_EQ(rs.fieldIndex("nope"), -1);
    EXPECT_TRUE(rs.field("nope").isNull());
    EXPECT_TRUE(rs.field(7).isNull());
}

// An empty result still reports ok(). Every move returns false, fields read as null, and
// fieldCount still comes from the statement's columns.
TEST_F(ResultSetTest, AnEmptyResultIsEmptyAndAtItsEnd) {
    db::ResultSet rs = c.query("SELECT x FROM t WHERE x > ?1", {db::Value(100)});
    ASSERT_TRUE(rs.ok());
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_TRUE(rs.isEnd());
    EXPECT_FALSE(rs.moveFirst());
    EXPECT_FALSE(rs.moveLast());
    EXPECT_FALSE(rs.move(1));
    EXPECT_TRUE(rs.field("x").isNull());
    EXPECT_EQ(rs.fieldCount(), 1);

    // Aggregates over no rows give one row of NULLs (and a count of 0).
    rs = c.query("SELECT count(x) AS n, max(x) AS top FROM t WHERE x > ?1", {db::Value(100)});
    // The aggregate query returns one row, so the result is not empty even though no table row
    // matched.
    EXPECT_FALSE(rs.isEmpty());
    EXPECT_EQ(rs.field("n").toInteger(), 0);
    EXPECT_EQ(rs.number("top"), std::nullopt);
}

// After moveLast, the cursor holds row 24. An insert through the same connection leaves the row
// readable, while close() ends the result set: ok() turns false, it reports its end, and moves
// fail.
TEST_F(ResultSetTest, ARowSeenStaysReadableAfterTheEngineMovesOnAndCloseEndsIt) {
    db::ResultSet rs = c.query("SELECT x FROM t ORDER BY rowid");
    ASSERT_TRUE(rs.moveLast());
    // Another statement on the same connection does not disturb the kept row.
    ASSERT_TRUE(c.execute("INSERT INTO t(x) VALUES(99)"));
    EXPECT_EQ(x(rs), 24);
    rs.close();
    EXPECT_FALSE(rs.ok());
    EXPECT_TRUE(rs.isEnd());
    EXPECT_FALSE(rs.moveFirst());
}

// The recursive query inserts x = 0..34999. Moving 10000 at a time from row 0 reaches 10000, 20000
// and 30000. The fourth move would need row 40000, so it fails and leaves the cursor at the end.
TEST(ResultSetPaging, WalksPagesOfAManyRowTableOneRowAtATime) {
    TempFolder dir;
    db::Connection c;
    db::OpenOptions o;
    o.mode = db::OpenMode::Create;
    ASSERT_TRUE(c.open(dir.file("big.db"), o));
    ASSERT_TRUE(c.execute("CREATE TABLE t(x INTEGER)"));
    ASSERT_TRUE(c.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 34999) "
                          "INSERT INTO t SELECT i FROM n"));
    db::ResultSet rs = c.query("SELECT x FROM t ORDER BY rowid");
    for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(rs.move(10000));
        EXPECT_EQ(rs.position(), page * 10000);
        EXPECT_EQ(rs.field(0).toInteger(), page * 10000);
    }
    EXPECT_FALSE(rs.move(10000));
    EXPECT_TRUE(rs.isEnd());
}

} // namespace
