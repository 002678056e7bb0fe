/*
 * Checks db::TableWriter on table t(a, b, note). A writer is opened on a connection, a table and a
 * list of columns. addNew() or edit(rowid) starts a pending row, set() fills columns by name or by
 * position in that list, and update() writes the row while cancelUpdate() drops it. The fixture's
 * rows() reads every row back in rowid order to compare what was stored.
 */
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"
#include "platform/db/TableWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

using testing_support::TempFolder;

class TableWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::OpenOptions o;
        o.mode = db::OpenMode::Create;
        ASSERT_TRUE(c.open(dir.file("w.db"), o));
        ASSERT_TRUE(c.execute("CREATE TABLE t(a REAL, b REAL, note TEXT)"));
    }
    // The loop reads until isEnd() instead of checking moveNext's result, so an empty table yields
    // an empty vector.
    std::vector<std::vector<db::Value>> rows() {
        std::vector<std::vector<db::Value>> out;
        for (db::ResultSet rs = c.query("SELECT a, b, note FROM t ORDER BY rowid"); !rs.isEnd(); rs.moveNext())
            out.push_back({rs.field(0), rs.field(1), rs.field(2)});
        return out;
    }
    TempFolder dir;
    db::Connection c;
};

// Columns not set on a new row are stored as NULL. Index 1 is "b", its position in this writer's
// column list. edit() changes only note, so the second row keeps b = -2.0.
TEST_F(TableWriterTest, AddNewInsertsAndEditChangesOnlyTheFieldsSet) {
    db::TableWriter w;
    ASSERT_TRUE(w.open(c, "t", {"a", "b", "note"})) << w.error();
    w.addNew();
    ASSERT_TRUE(w.set("a", db::Value(1.5)));
    ASSERT_TRUE(w.set("NOTE", db::Value("first")));
    ASSERT_TRUE(w.update()) << w.error();
    w.addNew();  // nothing carried over from the row before
    ASSERT_TRUE(w.set(1, db::Value(-2.0)));
    ASSERT_TRUE(w.update());
    const std::int64_t second = c.lastInsertRowId();

    w.edit(second);
    ASSERT_TRUE(w.set("note", db::Value("edited")));
    ASSERT_TRUE(w.update());

    const std::vector<std::vector<db::Value>> expected = {
        {db::Value(1.5), db::Value(), db::Value("first")},
        {db::Value(), db::Value(-2.0), db::Value("edited")},
    };
    EXPECT_EQ(rows(), expected);
}

// A missing table or column fails open() with the engine's text. set() before addNew() and set()
// on a column outside the writer's list both return false. cancelUpdate() drops the pending row,
// so the following update() has nothing to write, and the table stays empty.
TEST_F(TableWriterTest, MisuseAndMissingTablesAreReportedNotWritten) {
    db::TableWriter w;
    EXPECT_FALSE(w.open(c, "missing", {"a"}));
    EXPECT_NE(w.error().find("no such table: missing"), std::string::npos) << w.error();
    EXPECT_FALSE(w.open(c, "t", {"a", "zz"}));
    EXPECT_NE(w.error().find("no column named zz"), std::string::npos) << w.error();

    ASSERT_TRUE(w.open(c, "t", {"a"}));
    EXPECT_FALSE(w.set("a", db::Value(1.0)));  // before addNew
    EXPECT_FALSE(w.update());
    w.addNew();
    EXPECT_FALSE(w.set("b", db::Value(1.0)));  // not one of this writer's columns
    w.cancelUpdate();
    EXPECT_FALSE(w.update());
    EXPECT_TRUE(rows().empty());
}

// Each double must come back stored as a double, including 0.0, and with the same bit pattern. The
// values include the largest finite double and the smallest subnormal.
TEST_F(TableWriterTest, ExtremeDoublesComeBackBitForBit) {
    db::TableWriter w;
    ASSERT_TRUE(w.open(c, "t", {"a"}));
    const std::vector<double> values = {9.9e37, 9.9e21, -9.9e37, 0.0, 5e-324, 1.7976931348623157e308,
                                        0.1, 123456789.123456789, -1.0 / 3};
    for (double v : values) {
        w.addNew();
        w.set(0, db::Value(v));
        ASSERT_TRUE(w.update());
    }
    const auto stored = rows();
    ASSERT_EQ(stored.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(stored[i][0].isDouble()) << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*stored[i][0].toDouble()), std::bit_cast<std::uint64_t>(values[i]))
            << i;
    }
}

} // namespace
