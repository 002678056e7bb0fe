/*
 * Paints record readings into QImages: a black plot with a grid, one trace per series, and a
 * marker box for one chosen reading. DrawRecordChart streams the chosen columns of a range of rows
 * to a ChartTracer per series, and each tracer draws through a PainterSink that clips to the
 * image. DrawWholeRecordChart first tries treating the rowids as gap-free and drawing straight
 * away. If that is not borne out, it counts the rows and redraws. RowPositions maps zero-based
 * reading numbers to rowids and must be learned before a range is drawn.
 */
#include "desk/records/views/ChartPicture.h"

#include "desk/app/NumberText.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "platform/db/ResultSet.h"

#include <QPainter>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace desk {

namespace {

// Draws the tracer's lines with a one-pixel pen. Lines are cut to a margin
// around the plot first, so points far off the plot (overloads, huge
// readings) never reach the painter's own coordinate limits.
class PainterSink final : public TraceSink {
public:
    // The painter stays active on `image` for the sink's whole life, so the image must outlive the
    // sink, and destroying the sink ends the painting.
    PainterSink(QImage& image, const QColor& colour) : painter_(&image), colour_(colour), w_(image.width()), h_(image.height()) {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setPen(QPen(colour, 1));
    }

    // Fills a one-pixel-wide vertical run, cut to the image rows. For example, with a height of
    // 400, top -10 and bottom 500 become 0 and 399.
    void Span(std::int64_t x, std::int64_t top, std::int64_t bottom) override {
        if (x < 0 || x >= w_) return;
        top = std::max<std::int64_t>(top, 0);
        bottom = std::min<std::int64_t>(bottom, h_ - 1);
        if (top > bottom) return;
        painter_.fillRect(QRect(static_cast<int>(x), static_cast<int>(top), 1, static_cast<int>(bottom - top + 1)),
                          colour_);
    }

    void Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) override {
        const std::int64_t margin = 4;
        const std::int64_t left = -margin, right = w_ + margin, top = -margin, bottom = h_ + margin;
        // Quick path: both ends lie inside the box, which extends 4 pixels past each edge, so the
        // ints passed to the painter stay small.
        if (x1 >= left && x1 <= right && x2 >= left && x2 <= right && y1 >= top && y1 <= bottom && y2 >= top &&
            y2 <= bottom) {
            painter_.drawLine(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
            return;
        }
        // Liang-Barsky against the margin box.
        double t0 = 0, t1 = 1;
        const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
        // p is the direction along one edge's normal and q the distance inside it. When p is 0 the
        // line is parallel to that edge and is kept only if it lies inside. When p is below 0 the
        // line enters there and t0 rises; otherwise it leaves and t1 falls. The line is rejected
        // once t0 passes t1.
        auto clip = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        // For example, with a width of 50, the line from (-100,10) to (100,10) gets t0 = 0.48 from
        // the left edge at -4 and t1 = 0.77 from the right edge at 54. It is drawn from x -4 to
        // 54.
        if (!clip(-dx, static_cast<double>(x1 - left)) || !clip(dx, static_cast<double>(right - x1)) ||
            !clip(-dy, static_cast<double>(y1 - top)) || !clip(dy, static_cast<double>(bottom - y1)))
            return;
        const auto at = [](double a, double d, double t) { return static_cast<int>(std::lround(a + d * t)); };
        painter_.drawLine(at(static_cast<double>(x1), dx, t0), at(static_cast<double>(y1), dy, t0),
                          at(static_cast<double>(x1), dx, t1), at(static_cast<double>(y1), dy, t1));
    }

private:
    QPainter painter_;
    QColor colour_;
    std::int64_t w_;
    std::int64_t h_;
};

// Empty text, signs and spaces are refused.
bool digitsOnly(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Rejects trailing characters and values beyond int64 range.
std::optional<std::int64_t> whole(std::string_view text) {
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return n;
}

} // namespace

QImage ChartBackground() {
    QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // Eleven 2-pixel lines each way; the last one is pulled in to size - 2 so it stays inside the
    // image.
    for (int k = 0; k <= 10; ++k) {
        const int x = std::min(k * kPlotWidth / 10, kPlotWidth - 2);
        const int y = std::min(k * kPlotHeight / 10, kPlotHeight - 2);
        p.fillRect(QRect(x, 0, 2, kPlotHeight), kChartGridColour);
        p.fillRect(QRect(0, y, kPlotWidth, 2), kChartGridColour);
    }
    return image;
}

// `from` and `to` are 1-based reading numbers, and `to` must be greater than `from`. For example,
// "3" and "10" give first 2 and span 7. `span` is written only when the range is accepted.
ChartRangeProblem CheckChartRange(std::string_view from, std::string_view to, std::int64_t readingCount,
                                  ChartSpan* span) {
    if (!digitsOnly(from) || !digitsOnly(to)) return ChartRangeProblem::NotValid;
    const auto f = whole(from), t = whole(to);
    // Numbers beyond a 32-bit count are refused like any other wrong entry.
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    if (!f || !t || *f > limit || *t > limit || *t <= *f || *f < 1) return ChartRangeProblem::NotValid;
    if (readingCount < *t) return ChartRangeProblem::OverRange;
    if (span) *span = {*f - 1, *t - *f, true};
    return ChartRangeProblem::None;
}

ChartDrawReport DrawRecordChart(db::Connection& record, RowPositions& positions, const ChartSpan& span,
                                double factor, std::initializer_list<ChartSeries> series, QImage& image,
                                const ChartDrawHooks& hooks) {
    ChartDrawReport report;
    // An empty value means the position is past the last row.
    auto first = positions.RowIdAt(record, span.first);
    if (!first.ok()) {
        report.end = ChartDrawReport::End::Failed;
        report.error = first.error;
        return report;
    }
    // Checking for no series here keeps `list.size() - 1` below from wrapping.
    if (!first.value || series.size() == 0) {
        report.end = ChartDrawReport::End::NoReadings;
        return report;
    }
    // Only the columns drawn are read.
    std::string columns;
    for (const ChartSeries& s : series) {
        if (!columns.empty()) columns += ", ";
        columns += s.column == ReadingColumn::Value ? "read_value" : "read_value_2ND";
    }
    // Columns are selected in series order, so result column c belongs to tracer c. span + 1 rows
    // cover both ends of the range.
    db::Statement rows = record.prepare("SELECT " + columns + " FROM read WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2");
    if (!rows.ok() || !rows.bindAll({db::Value(*first.value), db::Value(span.span + 1)})) {
        report.end = ChartDrawReport::End::Failed;
        report.error = rows.error();
        return report;
    }

    // The first series goes straight onto the picture; later ones onto
    // clear layers laid over it at the end, so they stay on top.
    const std::vector<ChartSeries> list(series);
    std::vector<QImage> layers(list.size() - 1);
    std::vector<std::unique_ptr<PainterSink>> sinks;
    std::vector<std::unique_ptr<ChartTracer>> tracers;
    std::vector<bool> secondValue;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            layers[i - 1] = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
            layers[i - 1].fill(Qt::transparent);
        }
        QImage& target = i == 0 ? image : layers[i - 1];
        secondValue.push_back(list[i].column == ReadingColumn::SecondValue);
        sinks.push_back(std::make_unique<PainterSink>(target, list[i].colour));
        // Every tracer gets the size of the main image; the layers are made the same size.
        tracers.push_back(std::make_unique<ChartTracer>(*sinks.back(), span.span, image.width(), image.height()));
    }

    const int count = static_cast<int>(secondValue.size());
    const std::int64_t every = hooks.progressEvery > 0 ? hooks.progressEvery : 20000;
    db::StepResult step;
    // The engine's own calls: this loop runs for every reading of the record.
    sqlite3_stmt* const fields = rows.handle();
    while ((step = rows.step()) == db::StepResult::Row) {
        for (int c = 0; c < count; ++c) {
            sqlite3_value* const field = sqlite3_column_value(fields, c);
            const int type = sqlite3_value_type(field);
            std::optional<std::int64_t> y;
            if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
                const double v = sqlite3_value_double(field);
                if (!(secondValue[static_cast<std::size_t>(c)] && v == NoSecondValue)) y = PlotY(v, factor);
            }
            // Only gaps in the first series are counted; DrawWholeRecordChart relies on this.
            if (!y && c == 0) ++report.firstSeriesGaps;
            tracers[static_cast<std::size_t>(c)]->Add(y);
        }
        ++report.readings;
        if (hooks.progress && report.readings % every == 0) hooks.progress(report.readings);
    }
    for (auto& t : tracers) t->Finish();
    tracers.clear();
    // The sinks' painters must end before `over` paints on the same image, since a paint device
    // takes one painter at a time.
    sinks.clear();  // ends the painters
    if (!layers.empty()) {
        QPainter over(&image);
        for (const QImage& l : layers) over.drawImage(0, 0, l);
    }
    // A step error still leaves whatever was drawn before it on the image.
    if (step == db::StepResult::Error) {
        report.end = ChartDrawReport::End::Failed;
        report.error = rows.error();
    }
    if (hooks.progress) hooks.progress(report.readings);
    return report;
}

ChartDrawReport DrawWholeRecordChart(db::Connection& record, double factor, std::initializer_list<ChartSeries> series,
                                     QImage& image, std::int64_t& readingCount) {
    ChartDrawReport report;
    readingCount = 0;
    const auto failed = [&report](std::string error) {
        report.end = ChartDrawReport::End::Failed;
        report.error = std::move(error);
        return report;
    };
    // One read snapshot for the ends, the count and the drawing.
    if (!record.execute("BEGIN")) return failed(record.error());
    struct EndRead {
        db::Connection& c;
        ~EndRead() { c.execute("COMMIT"); }
    } endRead{record};

    // Both are NULL when the table has no rows.
    db::ResultSet ends = record.query("SELECT (SELECT min(rowid) FROM read), (SELECT max(rowid) FROM read)");
    if (!ends.ok()) return failed(ends.error());
    const std::optional<std::int64_t> low = ends.field(0).toInteger(), high = ends.field(1).toInteger();
    ends.close();
    if (!low || !high) {
        report.end = ChartDrawReport::End::NoReadings;
        return report;
    }
    // The quick path is taken only when the first series is the main value, since only
    // first-series gaps are counted.
    const bool mainFirst = series.size() > 0 && series.begin()->column == ReadingColumn::Value;
    // Kept so that a rejected quick attempt can be undone before the redraw.
    const QImage blank = image;
    RowPositions positions;
    // Rowids may lie anywhere in the 64-bit range (a planted INT64_MIN): ends
    // too far apart for a count are left to the counting path below.
    std::int64_t distance = 0;
    // Requiring distance < INT64_MAX keeps `distance + 1` from overflowing.
    const bool spanFits = !__builtin_sub_overflow(*high, *low, &distance) && distance < INT64_MAX;
    if (mainFirst && spanFits) {
        // Taken as a record without gaps; the walk itself tells whether it was one.
        const std::int64_t rows = distance + 1;
        if (RecordOutcome learned = positions.Learn(record, rows); !learned.ok()) return failed(learned.error);
        report = DrawRecordChart(record, positions, {0, rows - 1, false}, factor, series, image);
        if (report.end == ChartDrawReport::End::Failed) return report;
        // Accepted only when every expected row was walked and none of the first-series values was
        // a gap. Otherwise the image is restored and the counting path redraws it.
        if (report.readings == rows && report.firstSeriesGaps == 0) {
            readingCount = rows;
            return report;
        }
        image = blank;
    }
    auto counts = CountReadingsAndRows(record);
    if (!counts.ok()) return failed(counts.error);
    readingCount = counts.value.readings;
    if (readingCount == 0) {
        report = {};
        report.end = ChartDrawReport::End::NoReadings;
        return report;
    }
    // Positions are learned over all rows, but only the counted readings are drawn.
    if (RecordOutcome learned = positions.Learn(record, counts.value.rows); !learned.ok())
        return failed(learned.error);
    return DrawRecordChart(record, positions, {0, readingCount - 1, false}, factor, series, image);
}

RecordRead<std::optional<ChartMarker>> ReadChartMarker(db::Connection& record, RowPositions& positions,
                                                       const ChartSpan& span, ReadingColumn column, double factor,
                                                       std::int64_t slider) {
    RecordRead<std::optional<ChartMarker>> read;
    // The slider is clamped to 0..span, so the index stays inside the chosen range.
    slider = std::clamp<std::int64_t>(slider, 0, span.span);
    const std::int64_t index = span.first + slider;
    auto rowId = positions.RowIdAt(record, index);
    if (!rowId.ok()) {
        read.error = rowId.error;
        return read;
    }
    const char* field = column == ReadingColumn::Value ? "read_value" : "read_value_2ND";
    db::ResultSet rs = rowId.value
                           ? record.query(std::string("SELECT ") + field + " FROM read WHERE rowid = ?1",
                                          {db::Value(*rowId.value)})
                           // Past the end (the record shrank): the last reading.
                           : record.query(std::string("SELECT ") + field + " FROM read ORDER BY rowid DESC LIMIT 1");
    if (!rs.ok()) {
        read.error = rs.error();
        return read;
    }
    if (rs.isEmpty()) return read;
    const std::optional<double> value = rs.field(0).toDouble();
    rs.close();

    ChartMarker marker;
    marker.number = std::to_string(index + 1);
    // This y is kept for a reading that is not plotted.
    std::int64_t y = 1000;
    if (!value || *value == NoSecondValue) marker.value = "NULL";
    else if (*value == OverloadValue) marker.value = "OVLD";
    else {
        marker.value = FormatFixed(*value, 15);
        y = PlotY(*value, factor);
    }
    auto started = ReadStartDate(record);
    if (!started.ok()) {
        read.error = started.error;
        return read;
    }
    if (started.value) marker.date = FormatLabelDateTime(*started.value);

    // The marker's x: the slider position over a horizontal extent of
    // 999,999,999, in steps of 1,000,000,000 / S; a span of 0 keeps it at
    // the left edge.
    constexpr std::int64_t extent = 999999999;
    // Integer steps: with a span of 4, slider 3 gives 750000000. With a span of 3, slider 3 gives
    // exactly 999999999.
    const std::int64_t x = span.span > 0 ? slider * (1000000000 / span.span) : 0;
    const auto deviceX = [](std::int64_t logical) {
        const std::int64_t scaled = logical * kPlotWidth + extent / 2;
        // Positive values round to the nearest pixel; negative ones take the floor of their
        // quotient, since C++ division truncates toward zero.
        return static_cast<int>(scaled >= 0 ? scaled / extent : -((-scaled + extent - 1) / extent));
    };
    // The box reaches 15 units above and below y. The device rows are clamped so a far-off value
    // still gives a small QRect.
    const std::int64_t top = DeviceY(y + 15), bottom = DeviceY(y - 15);
    const auto clampY = [](std::int64_t d) { return static_cast<int>(std::clamp<std::int64_t>(d, -10000, 10000)); };
    // QRect built from two points includes both corners, hence the -1 on the right and bottom.
    marker.box = QRect(QPoint(deviceX(x - 5000000), clampY(top)), QPoint(deviceX(x + 5000000) - 1, clampY(bottom) - 1));
    read.value = marker;
    return read;
}

void DrawChartMarker(QImage& image, const QRect& box) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(box, Qt::black);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen's rectangle covers one more pixel than its size, so it is shrunk to stay
    // inside the filled box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

} // namespace desk
