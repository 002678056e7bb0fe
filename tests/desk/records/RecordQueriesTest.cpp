/*
 * Tests the read-side queries on record 7, which is started under the default test clock and then
 * filled by one recursive SQL insert. Reading k has value k and no second value when k is even,
 * otherwise −k. Its time is k seconds past midnight on 1899-12-30. A single reader connection is
 * opened on first use and shared by every query in a test. The queries return outcomes with a
 * value or an error: statistics, counts, pages of 10,000, a range search with strict bounds and a
 * row limit, cursors, and the reading for a chart marker.
 */
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordQueries.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/store/RecordWriter.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

namespace {

using records_test::SetClock;
using testing_support::TempFolder;

// A started record whose reading k (from 1) has the value k, no second value
// when k is even (else -k), and the time of day k seconds after midnight.
class RecordQueriesTest : public ::testing::Test {
protected:
    // The writer creates and stamps the record and is closed before rows are inserted through a
    // separate connection, so the readers see a finished file. With zero readings it stops after
    // the start-date row.
    void fill(int readings) {
        desk::RecordWriter w;
        SetClock clock;
        ASSERT_TRUE(desk::OpenRecordForWriting(w, dir.path(), 7, clock.clock()).ok());
        w.Close();
        if (readings == 0) return;
        db::Connection c;
        ASSERT_TRUE(c.open(path()));
        ASSERT_TRUE(c.execute(
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?1) "
            "INSERT INTO read(read_value, read_value_2ND, read_time) SELECT k, CASE WHEN k % 2 = 0 THEN 9.9e21 ELSE -k END, "
            "datetime('1899-12-30', '+' || (k % 86400) || ' seconds') FROM n",
            {db::Value(readings)}));
    }
    // Opens the reader lazily and then keeps it, so several queries in one test share one
    // connection. A failed open is recorded as a test failure but the closed connection is still
    // returned.
    db::Connection& record() {
        if (!reader.isOpen()) {
            EXPECT_TRUE(desk::OpenRecordForReading(reader, path()).ok());
        }
        return reader;
    }
    std::string path() const { return desk::RecordFilePath(dir.path(), 7); }
    TempFolder dir;
    db::Connection reader;
};

// Values 1 to 4 give a count of 4, a maximum of 4, a minimum of 1 and a mean of 10 / 4 = 2.5.
TEST_F(RecordQueriesTest, CountsAndStatistics) {
    fill(4);
    auto stats = desk::ReadStatistics(record());
    ASSERT_TRUE(stats.ok()) << stats.error;
    EXPECT_EQ(stats.value.count, 4);
    EXPECT_EQ(stats.value.maximum, 4.0);
    EXPECT_EQ(stats.value.minimum, 1.0);
    EXPECT_EQ(stats.value.average, 2.5);
    EXPECT_EQ(desk::CountReadings(record()).value, 4);
}

// With no rows, the statistics are nullopt rather than zero. A page read succeeds with no rows,
// and the marker lookup succeeds with no reading.
TEST_F(RecordQueriesTest, ARecordWithoutReadingsHasNoStatisticsAndEmptyPages) {
    fill(0);
    auto stats = desk::ReadStatistics(record());
    ASSERT_TRUE(stats.ok());
    EXPECT_EQ(stats.value.count, 0);
    EXPECT_EQ(stats.value.maximum, std::nullopt);
    EXPECT_EQ(stats.value.minimum, std::nullopt);
    EXPECT_EQ(stats.value.average, std::nullopt);
    auto page = desk::ReadPage(record(), 0);
    EXPECT_TRUE(page.ok());
    EXPECT_TRUE(page.value.empty());
    auto marker = desk::ReadingForMarker(record(), 0);
    EXPECT_TRUE(marker.ok());
    EXPECT_FALSE(marker.value.has_value());
}

// Page p starts at reading 10,000 × p + 1; page 3 lies past the end and is empty rather than an
// error.
TEST_F(RecordQueriesTest, PagesOfTenThousandInLoggedOrder) {
    fill(20001);
    struct Case {
        std::int64_t page;
        std::size_t size;
        double first;
    };
    for (const Case c : {Case{0, 10000, 1}, Case{1, 10000, 10001}, Case{2, 1, 20001}, Case{3, 0, 0}}) {
        auto page = desk::ReadPage(record(), c.page);
        ASSERT_TRUE(page.ok()) << page.error;
        ASSERT_EQ(page.value.size(), c.size) << "page " << c.page;
        if (c.size == 0) continue;
        EXPECT_EQ(page.value.front().value, c.first);
        EXPECT_EQ(page.value.back().value, c.first + double(c.size) - 1);
    }
    // Reading 10001 is odd, so its second value is −10001; reading 10002 is even and carries the
    // marker. 10001 s is 2 × 3600 + 46 × 60 + 41, which is 02:46:41.
    const auto second = desk::ReadPage(record(), 1).value;
    EXPECT_EQ(second[0].secondValue, -10001.0);
    EXPECT_EQ(second[1].secondValue, desk::NoSecondValue);
    EXPECT_EQ(second[0].time, (desk::TimeOfDay{2, 46, 41}));  // 10001 s
}

// Both bounds are strict, so 10 and 15 themselves are excluded, and equal bounds find nothing. The
// last argument caps the number of rows returned.
TEST_F(RecordQueriesTest, RangeSearchIsStrictBoundAndLimited) {
    fill(100);
    auto found = desk::FindReadingsBetween(record(), 10, 15, 10001);
    ASSERT_TRUE(found.ok()) << found.error;
    std::vector<double> values;
    for (const auto& r : found.value) values.push_back(*r.value);
    EXPECT_EQ(values, (std::vector<double>{11, 12, 13, 14}));
    EXPECT_TRUE(desk::FindReadingsBetween(record(), 5, 5, 10001).value.empty());
    EXPECT_EQ(desk::FindReadingsBetween(record(), -1e300, 1e300, 10001).value.size(), 100u);
    EXPECT_EQ(desk::FindReadingsBetween(record(), 0, 1000, 7).value.size(), 7u);
}

TEST_F(RecordQueriesTest, CursorsStartWhereAskedAndTheMarkerStopsAtTheLastReading) {
    fill(30);
    // The starting row is 0-based: 4 skips readings 1 to 4, so the first row is reading 5, with
    // second value −5. The next row is reading 6, which is even and carries the marker.
    db::ResultSet column = desk::OpenReadingColumn(record(), desk::ReadingColumn::SecondValue, 4);
    ASSERT_TRUE(column.ok()) << column.error();
    EXPECT_EQ(column.fieldNames(), std::vector<std::string>{"read_value_2ND"});
    EXPECT_EQ(column.number("read_value_2ND"), -5.0);
    column.moveNext();
    EXPECT_EQ(column.number("read_value_2ND"), desk::NoSecondValue);

    db::ResultSet all = desk::OpenReadings(record());
    int walked = 0;
    for (; !all.isEnd(); all.moveNext()) ++walked;
    EXPECT_EQ(walked, 30);
    all.close();

    // The marker position is 0-based: position 9 is reading 10. The start time comes from the
    // stored start-date row. A position past the end falls back to the last reading, index 29.
    auto inside = desk::ReadingForMarker(record(), 9);
    ASSERT_TRUE(inside.value.has_value()) << inside.error;
    EXPECT_EQ(inside.value->index, 9);
    EXPECT_EQ(inside.value->reading.value, 10.0);
    EXPECT_EQ(inside.value->started, (desk::LocalDateTime{2024, 5, 17, 14, 3, 9}));
    auto past = desk::ReadingForMarker(record(), 500);
    ASSERT_TRUE(past.value.has_value()) << past.error;
    EXPECT_EQ(past.value->index, 29);
    EXPECT_EQ(past.value->reading.value, 30.0);
}

// Opening a missing record for reading fails with the engine's message and creates no file.
TEST_F(RecordQueriesTest, AMissingFileIsNeverCreatedByAReader) {
    db::Connection c;
    desk::RecordOutcome opened = desk::OpenRecordForReading(c, path());
    EXPECT_FALSE(opened.ok());
    EXPECT_NE(opened.error.find("unable to open database file"), std::string::npos) << opened.error;
    EXPECT_FALSE(desk::RecordExists(path()));
}

} // namespace
