// The record chart: range checks, the tracer against drawing every line,
// the plotting rules and the slider marker.
#include "RecordViewSupport.h"
#include "desk/records/views/ChartPicture.h"
#include "desk/records/store/RecordSchema.h"

#include <QPainter>

#include <random>

namespace {

using desk::ChartRangeProblem;
using desk::ChartSpan;
using desk::ReadingColumn;
using records_test::RecordFolderFixture;

// A range passes only as plain digits with 1 <= from < to <= count; 101 against 100 readings is
// OverRange, but every other refusal here, 99999999999 included, is NotValid.
TEST(ChartRange, Checks) {
    struct Case {
        const char* from;
        const char* to;
        std::int64_t count;
        ChartRangeProblem problem;
    };
    const Case cases[] = {
        {"5", "5", 100, ChartRangeProblem::NotValid},
        {"0", "5", 100, ChartRangeProblem::NotValid},
        {"6", "5", 100, ChartRangeProblem::NotValid},
        {"", "5", 100, ChartRangeProblem::NotValid},
        {"1", "", 100, ChartRangeProblem::NotValid},
        {"+1", "5", 100, ChartRangeProblem::NotValid},
        {"1", "5.0", 100, ChartRangeProblem::NotValid},
        {"1", "99999999999", 100, ChartRangeProblem::NotValid},
        {"1", "101", 100, ChartRangeProblem::OverRange},
        {"1", "100", 100, ChartRangeProblem::None},  // through the last reading
        {"99", "100", 100, ChartRangeProblem::None},
    };
    for (const Case& c : cases) EXPECT_EQ(desk::CheckChartRange(c.from, c.to, c.count), c.problem) << c.from << " " << c.to;
    // A passing check fills the span: from "3" gives the zero-based first index 2, and span is to
    // minus from, 8 - 3 = 5.
    ChartSpan span;
    ASSERT_EQ(desk::CheckChartRange("3", "8", 8, &span), ChartRangeProblem::None);
    EXPECT_EQ(span.first, 2);
    EXPECT_EQ(span.span, 5);
}

// PlotY multiplies by 100 and the factor and drops the fraction, so 1.234 at factor 2 is 246.8,
// then 246; 9.9e37 gives kOverloadY even at factor 1e9, while -9.9e37 and 1e30 are held at the
// 32-bit edges.
TEST(PlotY, MapsReadingsToLogicalRows) {
    EXPECT_EQ(desk::PlotY(1.234, 1), 123);
    EXPECT_EQ(desk::PlotY(-1.239, 1), -123);  // cut toward zero
    EXPECT_EQ(desk::PlotY(1.234, 2), 246);
    EXPECT_EQ(desk::PlotY(9.9e37, 1e9), desk::kOverloadY);
    EXPECT_EQ(desk::PlotY(-9.9e37, 1), -2147483647);  // held at the edge of the coordinates
    EXPECT_EQ(desk::PlotY(1e30, 1), 2147483647);
    // DeviceY puts logical 0 on image row 168, 500 on the top row and -500 on row 337, so larger
    // readings sit higher.
    EXPECT_EQ(desk::DeviceY(0), 168);
    EXPECT_EQ(desk::DeviceY(500), 0);
    EXPECT_EQ(desk::DeviceY(-500), 337);
}

// Draws what the tracer hands out, with the same painter calls for both paths.
class ImageSink final : public desk::TraceSink {
public:
    // The painter stays active on the image for the sink's life, so the image must outlive it;
    // both drawing paths paint through this one class, so their pictures can differ only by what
    // the tracer hands out.
    explicit ImageSink(QImage& image) : painter(&image) { painter.setPen(QPen(Qt::cyan, 1)); }
    void Span(std::int64_t x, std::int64_t top, std::int64_t bottom) override {
        painter.fillRect(QRect(int(x), int(top), 1, int(bottom - top + 1)), Qt::cyan);
    }
    void Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) override {
        painter.drawLine(int(x1), int(y1), int(x2), int(y2));
    }
    QPainter painter;
};

// Both paths start from the same black plot-sized image, so QImage equality compares only the
// drawn pixels.
QImage blank() {
    QImage image(desk::kPlotWidth, desk::kPlotHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Every line between successive readings, the way a plain walk draws them.
QImage everyLine(const std::vector<std::optional<std::int64_t>>& ys, std::int64_t span) {
    QImage image = blank();
    ImageSink sink(image);
    for (std::size_t i = 1; i < ys.size(); ++i) {
        // A missing reading at either end leaves that step undrawn, breaking the line at each gap.
        if (!ys[i - 1] || !ys[i]) continue;
        const std::int64_t x1 = desk::DeviceX(std::int64_t(i - 1), span), x2 = desk::DeviceX(std::int64_t(i), span);
        const std::int64_t y1 = desk::DeviceY(*ys[i - 1]), y2 = desk::DeviceY(*ys[i]);
        // Successive readings that land in one column become a vertical run; min and max keep top
        // above bottom whichever way the step goes.
        if (x1 == x2) sink.Span(x1, std::min(y1, y2), std::max(y1, y2));
        else sink.Line(x1, y1, x2, y2);
    }
    return image;
}

QImage traced(const std::vector<std::optional<std::int64_t>>& ys, std::int64_t span) {
    QImage image = blank();
    ImageSink sink(image);
    desk::ChartTracer tracer(sink, span);
    // Finish follows the last Add, so whatever the tracer hands out once the readings end is in
    // the picture too.
    for (const auto& y : ys) tracer.Add(y);
    tracer.Finish();
    return image;
}

// Counts run from a single step to 100000 readings, where many share a column, each with and
// without gaps; span is count - 1 in both paths.
TEST(ChartTracer, DrawsTheSamePixelsAsEveryLine) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 60);
    for (std::size_t count : {2u, 50u, 584u, 585u, 3001u, 100000u}) {
        for (bool gaps : {false, true}) {
            std::vector<std::optional<std::int64_t>> ys;
            double level = 0;
            for (std::size_t i = 0; i < count; ++i) {
                // Each level keeps 98% of the last plus noise of deviation 60, giving a wandering
                // trace rather than independent points; the fixed seed repeats it on every run.
                level = 0.98 * level + noise(random);
                if (gaps && random() % 7 == 0) ys.push_back(std::nullopt);
                else ys.push_back(static_cast<std::int64_t>(level));
            }
            const std::int64_t span = std::int64_t(count) - 1;
            EXPECT_EQ(traced(ys, span), everyLine(ys, span)) << count << (gaps ? " with gaps" : "");
        }
    }
}

// open loads the record and learns its row positions; the drawing and marker calls take both, so
// it must run first.
class ChartDrawTest : public RecordFolderFixture {
protected:
    db::Connection& open(int number) {
        EXPECT_TRUE(desk::OpenRecordForReading(record, path(number)).ok());
        EXPECT_TRUE(positions.Learn(record).ok());
        return record;
    }
    db::Connection record;
    desk::RowPositions positions;
};

TEST_F(ChartDrawTest, SecondValuesAreJoinedOnlyWhereBothReadingsHaveOne) {
    // Second values alternate between 9.9e21, read as none, and 1, so no two successive readings
    // both have one.
    fill(2, 1000, "1", "CASE WHEN k % 2 = 0 THEN 9.9e21 ELSE 1 END");
    open(2);
    QImage picture = desk::ChartBackground();
    const ChartSpan all{0, 999, false};
    auto report = desk::DrawRecordChart(record, positions, all, 1, {{ReadingColumn::SecondValue, Qt::yellow}}, picture);
    EXPECT_EQ(report.end, desk::ChartDrawReport::End::Drawn);
    EXPECT_EQ(report.readings, 1000);
    EXPECT_EQ(picture, desk::ChartBackground());  // every other reading lacks one: no line at all

    // This draws the main series onto the same picture: PlotY(1, 1) is 100, so the flat line lies
    // at DeviceY(100).
    report = desk::DrawRecordChart(record, positions, all, 1, {{ReadingColumn::Value, Qt::cyan}}, picture);
    EXPECT_NE(picture, desk::ChartBackground());
    EXPECT_EQ(picture.pixelColor(300, desk::DeviceY(100)), QColor(Qt::cyan));  // readings of 1 at y = 100
}

TEST_F(ChartDrawTest, AnOverloadRisesOffTheTopAndLaterSeriesLieOnTop) {
    fill(2, 0);
    add(2, "(0, 0, NULL), (9.9e37, 0, NULL), (0, 0, NULL)");
    open(2);
    QImage picture = desk::ChartBackground();
    desk::DrawRecordChart(record, positions, {0, 2, false}, 1,
                          {{ReadingColumn::Value, Qt::cyan}, {ReadingColumn::SecondValue, Qt::yellow}}, picture);
    int leavingAtTheTop = 0;  // the lines to and from the overload cross the top row
    for (int x = 0; x < desk::kPlotWidth; ++x) leavingAtTheTop += picture.pixelColor(x, 0) == QColor(Qt::cyan);
    // The rise to the overload and the fall back each cross row 0 once.
    EXPECT_EQ(leavingAtTheTop, 2);
    EXPECT_EQ(picture.pixelColor(100, 168), QColor(Qt::yellow));  // second values laid over the main ones
}

// The whole record in one pass gives the picture of counting first and then
// drawing, for a record as our writers make it and for files whose rowids
// have gaps or whose main values are missing in places (then it counts).
TEST_F(ChartDrawTest, TheWholeRecordInOnePassDrawsWhatCountingFirstDraws) {
    // The reference draws in two passes: count readings and rows, learn positions with that row
    // count, then draw reading 0 through the last.
    const auto counted = [this](int number) {
        open(number);
        auto counts = desk::CountReadingsAndRows(record);
        EXPECT_TRUE(positions.Learn(record, counts.value.rows).ok());
        QImage picture = desk::ChartBackground();
        desk::DrawRecordChart(record, positions, {0, counts.value.readings - 1, false}, 1,
                              {{ReadingColumn::Value, Qt::cyan}, {ReadingColumn::SecondValue, Qt::yellow}}, picture);
        return std::pair{picture, counts.value.readings};
    };
    fill(2, 5000, "(k % 97) * 0.05 - 2", "CASE WHEN k % 4 = 0 THEN k % 13 ELSE 9.9e21 END");
    fill(3, 3000, "(k % 31) * 0.1 - 1.5");
    add(3, "(NULL, 1, NULL), (4, 9.9e21, NULL)");  // a main value missing near the end
    fill(4, 4000, "(k % 53) * 0.08 - 2");
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path(4)));
        ASSERT_TRUE(c.execute("DELETE FROM read WHERE rowid BETWEEN 100 AND 1500"));  // rowids with a gap
    }
    // One reading has nothing to join, hence the readings > 1 guard below.
    fill(5, 1);
    for (int number : {2, 3, 4, 5}) {
        SCOPED_TRACE(number);
        const auto [expected, readings] = counted(number);
        QImage picture = desk::ChartBackground();
        std::int64_t drawnCount = -1;
        const auto report = desk::DrawWholeRecordChart(
            record, 1, {{ReadingColumn::Value, Qt::cyan}, {ReadingColumn::SecondValue, Qt::yellow}}, picture,
            drawnCount);
        EXPECT_EQ(report.end, desk::ChartDrawReport::End::Drawn);
        EXPECT_EQ(drawnCount, readings);
        EXPECT_TRUE(picture == expected);
        if (readings > 1) {
            EXPECT_NE(picture, desk::ChartBackground());
        }
    }
    // An empty record ends as NoReadings and still sets the count, to 0.
    fill(6, 0);
    open(6);
    QImage picture = desk::ChartBackground();
    std::int64_t none = -1;
    EXPECT_EQ(desk::DrawWholeRecordChart(record, 1, {{ReadingColumn::Value, Qt::cyan}}, picture, none).end,
              desk::ChartDrawReport::End::NoReadings);
    EXPECT_EQ(none, 0);
}

TEST_F(ChartDrawTest, TheMarkerAtTheLastReadingOfARange) {
    fill(2, 8, "k * 0.25", "CASE WHEN k = 7 THEN 9.9e21 ELSE k END");
    add(2, "(9.9e37, 1, NULL)");
    open(2);
    ChartSpan span;
    ASSERT_EQ(desk::CheckChartRange("3", "8", 9, &span), ChartRangeProblem::None);
    // The last argument counts from span.first: 2 + 5 is index 7, reading 8, worth 8 * 0.25 = 2,
    // shown with fifteen decimals at PlotY(2, 1) = 200 on the right edge.
    auto m = desk::ReadChartMarker(record, positions, span, ReadingColumn::Value, 1, 5);
    ASSERT_TRUE(m.ok() && m.value) << m.error;
    EXPECT_EQ(m.value->number, "8");
    EXPECT_EQ(m.value->value, "2.000000000000000");
    EXPECT_EQ(m.value->date, "24 / 05 / 17 -- 14 : 03 : 09");
    EXPECT_EQ(m.value->box.center().x(), desk::kPlotWidth - 1);  // the right edge
    EXPECT_NEAR(m.value->box.center().y(), desk::DeviceY(200), 1);

    // Offset 4 is reading 7, whose second value 9.9e21 shows as NULL with the box above the plot.
    m = desk::ReadChartMarker(record, positions, span, ReadingColumn::SecondValue, 1, 4);
    EXPECT_EQ(m.value->number, "7");
    EXPECT_EQ(m.value->value, "NULL");
    EXPECT_LT(m.value->box.bottom(), 0);  // above the plot
    m = desk::ReadChartMarker(record, positions, {0, 8, false}, ReadingColumn::Value, 1, 8);
    EXPECT_EQ(m.value->value, "OVLD");
    m = desk::ReadChartMarker(record, positions, {0, 0, false}, ReadingColumn::Value, 1, 0);
    EXPECT_EQ(m.value->number, "1");
    EXPECT_EQ(m.value->box.center().x(), 0);  // a span of 0 keeps the marker at the left edge
}

} // namespace
