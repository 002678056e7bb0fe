#include "desk/app/MeasurementTables.h"
#include "desk/panel/GraphPicture.h"
#include "desk/panel/PanelArt.h"
#include "desk/panel/Reading.h"
#include "desk/panel/TraceSettings.h"
#include "desk/panel/TrendBuffers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace desk::panel;

const QColor kBlue(0, 0, 255);

// Rows of the picture in column x that carry the trace colour.
std::vector<int> traceRowsInColumn(const QImage& image, int x, const QColor& colour) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == colour) rows.push_back(y);
    return rows;
}

int rightmostTraceColumn(const QImage& image, const QColor& colour) {
    for (int x = image.width() - 1; x >= 0; --x)
        if (!traceRowsInColumn(image, x, colour).empty()) return x;
    return -1;
}

TrendBuffers filled(int dots, int count, double value) {
    TrendBuffers buffers;
    buffers.setDots(dots);
    const int traces[] = {0};
    for (int i = 0; i < count; ++i) buffers.set(0, buffers.advance(traces), value);
    return buffers;
}

// The logical coordinates: x from 0 to dots across the width, y +-500 at the
// top and bottom edges (one division is 100 units).
TEST(GraphPicture, SetUpGraphMappingSpansTheDotsAndTenDivisions) {
    GraphPicture graph;
    for (int dots : {50, 200, 2000}) {
        graph.SetUpGraphMapping(dots);
        EXPECT_EQ(graph.mappedDots(), dots);
        EXPECT_EQ(graph.mapping().map(QPointF(0, 0)), QPointF(0, GraphPicture::kHeight / 2.0));
        EXPECT_EQ(graph.mapping().map(QPointF(dots, 500)), QPointF(GraphPicture::kWidth, 0));
        EXPECT_EQ(graph.mapping().map(QPointF(dots / 2.0, -500)),
                  QPointF(GraphPicture::kWidth / 2.0, GraphPicture::kHeight));
        EXPECT_NEAR(graph.mapping().map(QPointF(0, 100)).y(), GraphPicture::kHeight * 0.4, 1e-9);
    }
}

TEST(GraphPicture, BareGridBeforeAnyDrawing) {
    GraphPicture graph;
    const QImage& picture = graph.picture();
    EXPECT_FALSE(graph.hasDrawing());
    ASSERT_EQ(picture.size(), QSize(584, 338));
    EXPECT_EQ(picture.pixelColor(30, 20), GraphPicture::kField);
    EXPECT_EQ(picture.pixelColor(0, 100), GraphPicture::kGrid);       // left edge
    EXPECT_EQ(picture.pixelColor(58, 100), GraphPicture::kGrid);      // first vertical division
    EXPECT_EQ(picture.pixelColor(100, 169), GraphPicture::kGrid);     // centre line
}

// The grid covers the pixels a painter's hairlines at the division marks
// would, at any pixel ratio.
TEST(GraphPicture, TheGridIsWhatHairlinesAtTheDivisionsPaint) {
    for (qreal ratio : {1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        QImage painted(QSize(GraphPicture::kWidth, GraphPicture::kHeight) * ratio, QImage::Format_RGB32);
        painted.setDevicePixelRatio(ratio);
        painted.fill(GraphPicture::kField);
        QPainter p(&painted);
        p.setPen(QPen(GraphPicture::kGrid, 0));
        const int w = GraphPicture::kWidth, h = GraphPicture::kHeight, n = GraphPicture::kDivisions;
        for (int i = 0; i <= n; ++i) {
            const double x = std::min<double>(i * w / double(n), w - 1), y = std::min<double>(i * h / double(n), h - 1);
            p.drawLine(QPointF(x, 0), QPointF(x, h - 1));
            p.drawLine(QPointF(0, y), QPointF(w - 1, y));
        }
        p.end();
        GraphPicture graph(ratio);
        EXPECT_EQ(graph.picture(), painted) << "pixel ratio " << ratio;
    }
}

// A pixel ratio so small that the picture has no pixels leaves an empty
// grid and an empty drawing, nothing worse.
TEST(GraphPicture, APictureWithoutPixelsStaysEmpty) {
    GraphPicture graph(0.001);
    EXPECT_TRUE(graph.picture().isNull());
    const TrendBuffers buffers = filled(100, 10, 2.5);
    const TraceToDraw trace{0, kBlue, 0.0, 1.0};
    graph.draw(buffers, {&trace, 1});
    EXPECT_TRUE(graph.picture().isNull());
}

// A change of screen (pixel ratio) wipes the drawing and the grid follows it,
// also when the grid was already shown at the old ratio.
TEST(GraphPicture, TheGridFollowsAChangeOfPixelRatio) {
    GraphPicture graph;
    EXPECT_EQ(graph.picture().size(), QSize(584, 338));
    const TrendBuffers buffers = filled(100, 10, 2.5);
    const TraceToDraw trace{0, kBlue, 0.0, 1.0};
    graph.draw(buffers, {&trace, 1});
    ASSERT_TRUE(graph.hasDrawing());
    graph.setPixelRatio(2);
    EXPECT_FALSE(graph.hasDrawing());
    ASSERT_EQ(graph.picture().size(), QSize(1168, 676));
    EXPECT_EQ(graph.picture().devicePixelRatio(), 2);
    EXPECT_EQ(graph.picture().pixelColor(200, 338), GraphPicture::kGrid);  // centre line
    EXPECT_EQ(graph.picture().pixelColor(60, 40), GraphPicture::kField);
    graph.draw(buffers, {&trace, 1});
    EXPECT_EQ(graph.picture().size(), QSize(1168, 676));
}

TEST(GraphPicture, ReadingOfTwoAndAHalfSitsTwoAndAHalfGridLinesAboveTheCentre) {
    const TrendBuffers buffers = filled(100, 10, 2.5);
    GraphPicture graph;
    const double factor = desk::DivisionTable[desk::kDefaultDivisionRow].factor;  // "1"
    const TraceToDraw trace{0, kBlue, 0.0, factor};
    graph.draw(buffers, {&trace, 1});
    const std::vector<int> rows = traceRowsInColumn(graph.picture(), 2, kBlue);
    ASSERT_FALSE(rows.empty());
    const double gridLine = 338.0 / 10;
    const double expected = 169.0 - 2.5 * gridLine;
    EXPECT_NEAR(rows.front(), expected, 1.0);
    EXPECT_NEAR(rows.back(), expected, 1.0);
}

TEST(GraphPicture, ThirtyOfHundredDotsCoverTheLeftThirtyPercent) {
    const TrendBuffers buffers = filled(100, 30, 1.0);
    GraphPicture graph;
    const TraceToDraw trace{0, kBlue, 0.0, 1.0};
    graph.draw(buffers, {&trace, 1});
    const QImage& picture = graph.picture();
    EXPECT_FALSE(traceRowsInColumn(picture, 0, kBlue).empty());  // newest point at the left edge
    const int right = rightmostTraceColumn(picture, kBlue);
    EXPECT_GE(right, static_cast<int>(0.28 * 584));
    EXPECT_LE(right, static_cast<int>(0.30 * 584));
}

TEST(GraphPicture, FullBuffersSpanTheWholeWidthNewestAtTheLeft) {
    TrendBuffers buffers = filled(50, 50, 1.0);
    buffers.set(0, 49, 3.0);  // newest
    GraphPicture graph;
    const TraceToDraw trace{0, kBlue, 0.0, 1.0};
    graph.draw(buffers, {&trace, 1});
    EXPECT_NEAR(traceRowsInColumn(graph.picture(), 0, kBlue).front(), 169 - 3 * 33.8, 1.0);
    EXPECT_GE(rightmostTraceColumn(graph.picture(), kBlue), static_cast<int>(49 * 584 / 50.0) - 1);
}

// The line runs through every stored point: a place where no reading was
// stored is passed over, never drawn down to zero, and the newest reading
// missing does not wipe the trace.
TEST(GraphPicture, TheLineRunsThroughEveryStoredPoint) {
    TrendBuffers buffers = filled(100, 10, 1.0);
    GraphPicture graph;
    const TraceToDraw trace{0, kBlue, 0.0, 1.0};
    buffers.set(0, 9, 0.0);  // newest point missing
    buffers.set(0, 5, 0.0);  // and one in the middle
    graph.draw(buffers, {&trace, 1});
    const int gridLine = 169 - 34;
    for (int x : {std::lround(1 * 5.84), std::lround(4 * 5.84), std::lround(8 * 5.84)}) {
        const std::vector<int> rows = traceRowsInColumn(graph.picture(), static_cast<int>(x), kBlue);
        ASSERT_FALSE(rows.empty()) << x;
        EXPECT_NEAR(rows.front(), gridLine, 1) << x;
    }
    EXPECT_LE(rightmostTraceColumn(graph.picture(), kBlue), static_cast<int>(std::lround(9 * 5.84)));

    // A zero reading is a reading: it sits on the centre line.
    buffers.set(0, 9, kZeroPoint);
    graph.draw(buffers, {&trace, 1});
    EXPECT_FALSE(traceRowsInColumn(graph.picture(), 0, kBlue).empty());
    EXPECT_NEAR(traceRowsInColumn(graph.picture(), 0, kBlue).back(), 169, 1);

    TrendBuffers empty;
    empty.setDots(100);
    const int traces[] = {0};
    for (int i = 0; i < 5; ++i) empty.advance(traces);
    graph.draw(empty, {&trace, 1});
    EXPECT_EQ(rightmostTraceColumn(graph.picture(), kBlue), -1);  // nothing stored, nothing drawn
}

TEST(GraphPicture, HugeReadingOnAFineScaleIsClampedNotOverflowed) {
    EXPECT_EQ(GraphHeight(9e20, 0, 1e9), kGraphHeightLimit);
    EXPECT_EQ(GraphHeight(-9e20, 0, 1e9), -kGraphHeightLimit);
    EXPECT_EQ(GraphHeight(2.5, 0, 1), 250);
    EXPECT_EQ(GraphHeight(-0.019, 0, 1), -1);  // cut towards zero
    TrendBuffers buffers = filled(100, 3, 8e20);
    GraphPicture graph;
    const TraceToDraw trace{0, kBlue, 0.0, desk::DivisionTable[40].factor};
    graph.draw(buffers, {&trace, 1});
    EXPECT_EQ(rightmostTraceColumn(graph.picture(), kBlue), -1);  // far off the chart
}

TEST(TrendBuffers, FillThenScrollDroppingTheOldest) {
    TrendBuffers buffers;
    buffers.setDots(50);
    const int traces[] = {0, 4};
    for (int i = 1; i <= 50; ++i) buffers.set(0, buffers.advance(traces), i);
    EXPECT_EQ(buffers.fillCount(), 50);
    buffers.set(0, buffers.advance(traces), 51);
    EXPECT_EQ(buffers.at(0, 0), 2);
    EXPECT_EQ(buffers.at(0, 49), 51);
    buffers.setDots(20);  // the newest twenty stay, in order
    EXPECT_EQ(buffers.fillCount(), 20);
    EXPECT_EQ(buffers.at(0, 0), 32);
    EXPECT_EQ(buffers.at(0, 19), 51);
    EXPECT_EQ(buffers.at(0, 20), 0);
}

TEST(DivisionLabels, ValueOfEachSuffix) {
    EXPECT_DOUBLE_EQ(DivisionLabelValue("20000"), 20000);
    EXPECT_DOUBLE_EQ(DivisionLabelValue("500m"), 0.5);
    EXPECT_DOUBLE_EQ(DivisionLabelValue("2 u"), 2e-6);
    EXPECT_DOUBLE_EQ(DivisionLabelValue("1 n"), 1e-9);
}

TEST(TraceSettings, DivisionStepsStopAtTheEndsOfTheTable) {
    TraceSettings traces;
    EXPECT_EQ(traces.currentDivision(), 13);
    EXPECT_EQ(traces.divisionBox(), "1");
    for (int i = 0; i < 20; ++i) traces.divisionUp();
    EXPECT_EQ(traces.currentDivision(), 0);
    EXPECT_EQ(traces.divisionBox(), "20000");
    for (int i = 0; i < 60; ++i) traces.divisionDown();
    EXPECT_EQ(traces.currentDivision(), 40);
    EXPECT_EQ(traces.divisionRow(0), 40);
    EXPECT_EQ(traces.divisionBox(), "1 n");
    EXPECT_EQ(traces.divisionRow(1), 13);  // other traces keep theirs
}

TEST(TraceSettings, TraceUpMovesMarkerAndTraceOneDivision) {
    TraceSettings traces;
    traces.traceUp();
    EXPECT_EQ(traces.markerPosition(0), TraceSettings::kMarkerHome - 33);
    EXPECT_EQ(traces.shift(0), -1);
    EXPECT_DOUBLE_EQ(traces.offset(0), -1.0);  // a reading of 0 now sits one division up
    for (int i = 0; i < 10; ++i) traces.traceUp();
    EXPECT_EQ(traces.markerPosition(0), TraceSettings::kMarkerHighest);  // stops near the top ...
    EXPECT_EQ(traces.shift(0), -4);                                      // ... and so does the trace
    EXPECT_DOUBLE_EQ(traces.offset(0), -4.0);
    traces.selectTrace(0);
    EXPECT_EQ(traces.offsetBox(), "0");  // the box shows the typed offset, not the shift
    for (int i = 0; i < 20; ++i) traces.traceDown();
    EXPECT_EQ(traces.markerPosition(0), TraceSettings::kMarkerLowest);
    EXPECT_EQ(traces.markerPosition(0), TraceSettings::kMarkerHome + traces.shift(0) * TraceSettings::kMarkerStep);
}

TEST(TraceSettings, SetChecksTheTextButAppliesItsLeadingNumber) {
    TraceSettings traces;
    traces.traceDown();  // shift +1
    traces.setOffsetBox("1.5.2");
    EXPECT_FALSE(traces.applyOffset());
    EXPECT_EQ(traces.offsetBox(), "1.5");
    EXPECT_DOUBLE_EQ(traces.offset(0), 1 * 1.0 + 1.5);
    for (const char* good : {"-2.5E-3", "12", "", "0.5e1"}) EXPECT_TRUE(OffsetTextIsWellFormed(good)) << good;
    for (const char* bad : {"1.5.2", "1e2e3", "+1", "1,5", "abc"}) EXPECT_FALSE(OffsetTextIsWellFormed(bad)) << bad;
    // The whole text is examined, however long.
    EXPECT_FALSE(OffsetTextIsWellFormed(std::string(500, '1') + "x"));
}

TEST(TraceSettings, EnterAppliesTheOffsetWithoutTheShift) {
    TraceSettings traces;
    traces.traceDown();
    traces.setOffsetBox("2.000");
    traces.applyOffsetWithoutShift();
    EXPECT_EQ(traces.offsetBox(), "2");
    EXPECT_DOUBLE_EQ(traces.offset(0), 2.0);
}

TEST(TraceSettings, SelectingATraceShowsItsScale) {
    TraceSettings traces;
    traces.selectTrace(5);
    traces.divisionDown();
    traces.setOffsetBox("0.5");
    traces.applyOffset();
    traces.selectTrace(0);
    EXPECT_EQ(traces.divisionBox(), "1");
    EXPECT_EQ(traces.offsetBox(), "0");
    traces.selectTrace(5);
    EXPECT_EQ(traces.divisionBox(), "500m");
    EXPECT_EQ(traces.offsetBox(), "0.5");
}

} // namespace

// The markers are kept once drawn; each colour, kind and pixel ratio keeps
// its own.
TEST(TraceMarker, EachColourKindAndRatioHasItsOwnMarker) {
    using desk::panel::kMarkerHeight;
    using desk::panel::kMarkerWidth;
    using desk::panel::TraceMarker;
    struct Case {
        QColor colour;
        bool secondary;
        qreal ratio;
        QColor middle;  // the arrow's inside: its colour, or white when hollow
    };
    const Case cases[] = {
        {Qt::red, false, 1, Qt::red},   {Qt::red, true, 1, Qt::white}, {Qt::blue, false, 1, Qt::blue},
        {Qt::red, false, 2, Qt::red},   {Qt::red, false, 1, Qt::red},  {Qt::blue, true, 2, Qt::white},
    };
    for (const Case& c : cases) {
        const QPixmap marker = TraceMarker(c.colour, c.secondary, c.ratio);
        SCOPED_TRACE(c.colour.name().toStdString() + (c.secondary ? " hollow" : " filled") + " x" +
                     std::to_string(c.ratio));
        EXPECT_EQ(marker.size(), QSize(kMarkerWidth, kMarkerHeight) * c.ratio);
        EXPECT_EQ(marker.devicePixelRatio(), c.ratio);
        const QImage image = marker.toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 3, image.height() / 2), c.middle);
    }
}
