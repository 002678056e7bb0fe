// The viewer's logic: page entries and pages by position, grid texts,
// statistics, the range search and deleting a record.
#include "RecordViewSupport.h"
#include "desk/records/store/RecordNames.h"

#include <gmock/gmock.h>
#include "desk/records/views/RecordGrid.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/dialogs/RecordViewerLogic.h"
#include "desk/records/views/StatisticsQuery.h"
#include "support/ScriptedPrompter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace {

using desk::GridColumn;
using records_test::RecordFolderFixture;
using testing_support::ScriptedPrompter;

// Pages hold 10,000 entries and are labelled with 1-based inclusive ranges, padded by one space on
// each side. 20,001 entries make a third page holding only entry 20001. Zero entries still give
// one label, " 1 - 0 ".
TEST(PageLabels, FullPagesThenTheRest) {
    EXPECT_EQ(desk::PageLabels(20000), (std::vector<std::string>{" 1 - 10000 ", " 10001 - 20000 "}));
    EXPECT_EQ(desk::PageLabels(20001),
              (std::vector<std::string>{" 1 - 10000 ", " 10001 - 20000 ", " 20001 - 20001 "}));
    EXPECT_EQ(desk::PageLabels(7), (std::vector<std::string>{" 1 - 7 "}));
    EXPECT_EQ(desk::PageLabels(0), (std::vector<std::string>{" 1 - 0 "}));
}

// One formatting case: a stored value or none, the grid column it is shown in, and the text
// expected in the cell.
struct GridCase {
    std::optional<double> value;
    GridColumn column;
    const char* text;
};

// The cases pin down the digits by size: 1000 gets six decimals, 1000.5 and 1,000,000 get three,
// and 2,000,000 gets one. Large magnitudes and NaN become "OVLD"; 9.9e25 is still printed while
// 9.91e25 is not. The marker value 9.9e21 is blank only in the second-value column.
TEST(FormatGridValue, CellTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GridCase cases[] = {
        {-2000000, GridColumn::Value, "-2000000.000000"},  // negative values always get six decimals
        {2000000, GridColumn::Value, "2000000.0"},
        {1000000, GridColumn::Value, "1000000.000"},
        {1000.5, GridColumn::Value, "1000.500"},
        {1000, GridColumn::Value, "1000.000000"},
        {-5e30, GridColumn::Value, "OVLD"},  // the text file shows its digits
        {9.9e37, GridColumn::Value, "OVLD"},
        {9.9e25, GridColumn::Value, "98999999999999994580959232.0"},  // the exact digits, as printf gives them
        {9.91e25, GridColumn::SecondValue, "OVLD"},
        {nan, GridColumn::Value, "OVLD"},
        {9.9e21, GridColumn::SecondValue, ""},  // no second value
        {9.9e21, GridColumn::Value, "9900000000000001048576.0"},
        {-9.9e21, GridColumn::SecondValue, "-9900000000000001048576.000000"},
        {0.0056, GridColumn::SecondValue, "0.005600"},
        {std::nullopt, GridColumn::Value, ""},
    };
    for (const GridCase& c : cases)
        EXPECT_EQ(desk::FormatGridValue(c.value, c.column), c.text) << (c.value ? *c.value : -1);
    // Time cells are zero-padded to two digits and joined with " : ".
    EXPECT_EQ(desk::FormatGridTime(desk::TimeOfDay{14, 3, 9}), "14 : 03 : 09");
}

// Each expected text fits seven decimals cut to at most twelve characters. 123456.123 would print
// as "123456.1230000" and is cut to "123456.12300"; -1.5 gives "-1.5000000", already short enough.
TEST(Statistics, TextsAreCutToTwelveCharacters) {
    EXPECT_EQ(desk::StatisticText(123456.123), "123456.12300");
    EXPECT_EQ(desk::StatisticText(9.9e37), "989999999999");  // printf's exact digits of 9.9e37
    EXPECT_EQ(desk::StatisticText(-1.5), "-1.5000000");
    // Statistics with nothing added format as count "0" with empty maximum and average texts.
    const desk::StatisticsTexts none = desk::FormatStatistics(desk::ReadingStatistics());
    EXPECT_EQ(none.count, "0");
    EXPECT_EQ(none.maximum, "");
    EXPECT_EQ(none.average, "");
}

// A million values alternate 1e9 + 0.25 and 1e9 + 0.75. The mean must land within 1e-6 of 1e9 +
// 0.5, and the minimum and maximum must come back exactly.
TEST(Statistics, TheRunningMeanKeepsDigitsAPlainSumLoses) {
    desk::ReadingStatistics s;
    for (int i = 0; i < 1000000; ++i) {
        const double v = 1e9 + (i % 2 == 0 ? 0.25 : 0.75);
        s.Add(v);
    }
    EXPECT_EQ(s.count(), 1000000);
    EXPECT_NEAR(*s.mean(), 1e9 + 0.5, 1e-6);
    EXPECT_EQ(*s.minimum(), 1e9 + 0.25);
    EXPECT_EQ(*s.maximum(), 1e9 + 0.75);
}

// The prompter is declared before the viewer, so it is built before the viewer takes it in its
// initializer.
class ViewerTest : public RecordFolderFixture {
protected:
    ScriptedPrompter prompter;
    desk::RecordViewerLogic viewer{prompter};
    void openAndChoose(int index = 0) {
        viewer.Open();
        viewer.ChooseRecord(index);
    }
};

// Record 2 holds 1001 readings of k × 0.001 − 0.3 for k from 1, each with the "no second value"
// marker, plus one row with no main value. `QueryStatistics` must match the engine's own
// aggregates, which skip that NULL row. The viewer's texts follow: the maximum is 1.001 − 0.3 =
// 0.701, the minimum is 0.001 − 0.3 = −0.299, and the mean is 0.501 − 0.3 = 0.201, since the mean
// k is 501.
TEST_F(ViewerTest, StatisticsComeFromTheAggregateAsTheEngineAveragesThem) {
    fill(2, 1001, "k * 0.001 - 0.3", "9.9e21");
    add(2, "(NULL, 1, NULL)");  // a row without a main value is not counted
    db::Connection c;
    ASSERT_TRUE(desk::OpenRecordForReading(c, path(2)).ok());
    auto s = desk::QueryStatistics(c);
    ASSERT_TRUE(s.ok()) << s.error;
    db::ResultSet raw = c.query("SELECT avg(read_value), count(read_value), max(read_value), min(read_value) FROM read");
    EXPECT_EQ(s.value.count(), raw.field(1).toInteger());
    EXPECT_EQ(s.value.maximum(), raw.field(2).toDouble());
    EXPECT_EQ(s.value.minimum(), raw.field(3).toDouble());
    EXPECT_NEAR(*s.value.mean(), *raw.field(0).toDouble(), 1e-12);

    openAndChoose();
    EXPECT_EQ(viewer.state().statistics.count, "1001");
    EXPECT_EQ(viewer.state().statistics.maximum, "0.7010000");
    EXPECT_EQ(viewer.state().statistics.minimum, "-0.2990000");
    EXPECT_EQ(viewer.state().statistics.average, "0.2010000");
}

// 20,001 readings make three pages; page 1 starts at reading 10001. Reading 20001 is stamped 20001
// s after midnight: 5 × 3600 + 33 × 60 + 21 = 20001, hence 05:33:21.
TEST_F(ViewerTest, PagesAreReadByPositionAndNumberedFromOne) {
    fill(4, 20001);
    openAndChoose();
    const auto& s = viewer.state();
    ASSERT_EQ(s.pages.size(), 3u);
    ASSERT_EQ(s.grid.size(), 10000u);
    EXPECT_EQ(s.grid.front().value, 1.0);
    viewer.ChoosePage(1);
    ASSERT_EQ(s.grid.size(), 10000u);
    EXPECT_EQ(s.grid.front().value, 10001.0);
    EXPECT_EQ(s.grid.back().value, 20000.0);
    viewer.ChoosePage(2);
    ASSERT_EQ(s.grid.size(), 1u);
    EXPECT_EQ(s.grid.front().value, 20001.0);
    EXPECT_EQ(s.grid.front().time, (desk::TimeOfDay{5, 33, 21}));
}

// Deleting values 5 to 5004 and 13000 leaves 19,999 rows, which is two pages. Positions 0 to 3
// keep values 1 to 4, so position 4 holds 5005. Up to value 12999 a position p holds 5001 + p;
// after the gap at 13000 it holds 5002 + p. Position 10,000 therefore holds 15002, and the second
// page has 9,999 rows.
TEST_F(ViewerTest, ARecordWithGapsInItsRowsPagesByPositionStill) {
    fill(4, 25000);
    db::Connection c;
    ASSERT_TRUE(c.open(path(4)));
    ASSERT_TRUE(c.execute("DELETE FROM read WHERE read_value BETWEEN 5 AND 5004 OR read_value = 13000"));
    c.close();
    openAndChoose();
    const auto& s = viewer.state();
    EXPECT_EQ(s.pages.size(), 2u);  // 19,999 readings
    EXPECT_EQ(s.grid[4].value, 5005.0);
    viewer.ChoosePage(1);
    ASSERT_EQ(s.grid.size(), 9999u);
    EXPECT_EQ(s.grid.front().value, 15002.0);  // position 10,000
    EXPECT_EQ(s.grid.back().value, 25000.0);
}

// A record with no readings still gives one page label, an empty grid and empty statistics,
// without prompting.
TEST_F(ViewerTest, ARecordWithoutReadingsShowsAnEmptyState) {
    fill(1, 0);
    openAndChoose();
    const auto& s = viewer.state();
    EXPECT_EQ(s.pages, (std::vector<std::string>{" 1 - 0 "}));
    EXPECT_TRUE(s.grid.empty());
    EXPECT_EQ(s.statistics.count, "0");
    EXPECT_EQ(s.statistics.maximum, "");
    EXPECT_TRUE(prompter.prompts.empty());
}

// Main values cycle 0, 1, 2 and the second value equals k, so each main value has exactly 10,000
// readings. Equal bounds and an empty bound are refused, each with its own prompt.
TEST_F(ViewerTest, SearchChecksItsBoundsAndStopsAtTenThousand) {
    fill(5, 30000, "k % 3", "k");  // 10,000 readings each of 0, 1 and 2
    openAndChoose();
    EXPECT_FALSE(viewer.Search("5", "5"));
    EXPECT_FALSE(viewer.Search("", "3"));
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"Please re-enter the value.", "Please input a valid value."}));
    prompter.prompts.clear();

    // The bounds come back rewritten with six decimals. Exactly 10,000 matches fill the limit,
    // which triggers the "narrow" prompt. The first match is k = 1.
    auto rewritten = viewer.Search("0.5", "1.5");
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->first, "0.500000");
    EXPECT_EQ(rewritten->second, "1.500000");
    ASSERT_EQ(viewer.state().grid.size(), 10000u);  // exactly 10,000 matches
    EXPECT_EQ(viewer.state().grid.front().secondValue, 1.0);
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"Please narrow the searching range."}));

    prompter.prompts.clear();
    viewer.Search("1.5", "1e300");  // a bound far too long for printed SQL
    EXPECT_EQ(viewer.state().grid.size(), 10000u);
    // The single prompt counted here comes from the previous search, whose 10,000 matches of value
    // 2 hit the limit. This search itself finds nothing.
    viewer.Search("2.0000001", "3");  // rewritten to 2.000000: 2 itself is not above it
    EXPECT_EQ(viewer.state().grid.size(), 0u);
    EXPECT_EQ(prompter.prompts.size(), 1u);
}

// Record 6 is the second listed entry, so choosing index 1 selects it. Holding an exclusive lock
// on its lock file stands in for a running writer. Each delete asks first: "Yes" while locked
// yields a second prompt naming the record, and the record and listing stay.
TEST_F(ViewerTest, DeleteIsRefusedWhileAWriterHoldsTheRecord) {
    fill(3, 5);
    fill(6, 5);
    openAndChoose(1);
    // `O_CREAT` makes the lock file if it is missing. The lock is taken non-blocking and must
    // succeed, so the test never waits.
    const int held = ::open(desk::RecordLockPath(path(6)).c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    prompter.script = {ui::PromptAnswer::Yes};
    viewer.DeleteChosen();
    EXPECT_TRUE(desk::RecordExists(path(6)));
    ASSERT_EQ(prompter.prompts.size(), 2u);
    EXPECT_THAT(prompter.prompts[1].text, ::testing::HasSubstr("Record 6"));
    EXPECT_THAT(prompter.prompts[1].text, ::testing::HasSubstr("cannot be deleted while it is written"));
    EXPECT_EQ(viewer.state().records.size(), 2u);

    ::close(held);
    // Answering "No" keeps the record. Once the lock is released, "Yes" deletes it. The viewer
    // then drops it from the list, clears the selection to −1 and disables delete, export and
    // search, while the grid still shows the old rows.
    prompter.script = {ui::PromptAnswer::No};
    viewer.DeleteChosen();
    EXPECT_TRUE(desk::RecordExists(path(6)));
    prompter.script = {ui::PromptAnswer::Yes};
    viewer.DeleteChosen();
    EXPECT_FALSE(desk::RecordExists(path(6)));
    ASSERT_EQ(viewer.state().records.size(), 1u);
    EXPECT_EQ(viewer.state().records[0].number, 3);
    EXPECT_EQ(viewer.state().selectedRecord, -1);
    EXPECT_FALSE(viewer.state().deleteEnabled);
    EXPECT_FALSE(viewer.state().exportEnabled);
    EXPECT_FALSE(viewer.state().searchEnabled);
    EXPECT_EQ(viewer.state().grid.size(), 5u);  // the grid keeps its contents
    const std::size_t asked = prompter.prompts.size();
    viewer.DeleteChosen();  // nothing chosen: nothing asked, nothing deleted
    EXPECT_EQ(prompter.prompts.size(), asked);
    EXPECT_TRUE(desk::RecordExists(path(3)));
}

} // namespace
