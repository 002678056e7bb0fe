#pragma once
// The record chart's picture: the black plot with its dark-cyan grid, the
// lines of a record drawn over it, and the slider's marker. The chart dialog
// and "rvctl chart" draw with these same functions.
#include "desk/records/views/ChartTracer.h"
#include "desk/records/store/RecordOutcome.h"
#include "desk/records/store/RecordQueries.h"
#include "desk/records/views/RowPositions.h"
#include "platform/db/Connection.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace desk {

inline const QColor kChartLineColour(0, 255, 255);  // cyan
inline const QColor kChartGridColour(0, 96, 96);
// "rvctl chart" lays second values over the main ones in this colour.
inline const QColor kChartSecondLineColour(255, 255, 0);

// 584 x 337, black, with a grid of 10 columns and 10 rows in two-pixel lines.
QImage ChartBackground();

// Which readings a drawing covers: from position `first` (0 for all
// readings, "from" - 1 for a range) over `span` + 1 readings.
struct ChartSpan {
    std::int64_t first = 0;
    std::int64_t span = 0;
    bool range = false;  // drawn from a range of reading numbers
};

// The range edits "from" and "to": plain digits, "to" above "from", "from"
// at least 1; "to" must not pass the reading count.
enum class ChartRangeProblem { None, NotValid, OverRange };
ChartRangeProblem CheckChartRange(std::string_view from, std::string_view to, std::int64_t readingCount,
                                  ChartSpan* span = nullptr);

struct ChartSeries {
    ReadingColumn column = ReadingColumn::Value;
    QColor colour = kChartLineColour;
};

struct ChartDrawReport {
    enum class End { Drawn, NoReadings, Failed };
    End end = End::Drawn;
    std::int64_t readings = 0;  // readings walked
    std::int64_t firstSeriesGaps = 0;  // of them, those without a value in the first series
    std::string error;
};

struct ChartDrawHooks {
    // Told how many readings have been walked, every `progressEvery`.
    std::function<void(std::int64_t done)> progress;
    std::int64_t progressEvery = 20000;
};

// Draws the chosen columns of the readings in `span` over `image` (laid over
// what it shows), fetching only those columns in one pass. Main values are
// joined by every line; second values only between two readings that both
// have one. Later series are laid over earlier ones.
ChartDrawReport DrawRecordChart(db::Connection& record, RowPositions& positions, const ChartSpan& span,
                                double factor, std::initializer_list<ChartSeries> series, QImage& image,
                                const ChartDrawHooks& hooks = {});

// Draws every reading of the record (main values first), as for a chart
// without a range; `readingCount` is told the readings with a main value.
// A record written by our writers (rowids without gaps, every main value
// there) is drawn in one pass over the columns, with the count taken from the
// ends of the table; any other file is counted and drawn again.
ChartDrawReport DrawWholeRecordChart(db::Connection& record, double factor, std::initializer_list<ChartSeries> series,
                                     QImage& image, std::int64_t& readingCount);

// What the slider shows for position `slider` of a drawing.
struct ChartMarker {
    std::string number;  // reading number
    std::string value;   // "%.15f", "OVLD" or "NULL"
    std::string date;    // the record's start, "%y / %m / %d -- %H : %M : %S"
    QRect box;           // the marker's rectangle on the plot, in device pixels
};
RecordRead<std::optional<ChartMarker>> ReadChartMarker(db::Connection& record, RowPositions& positions,
                                                       const ChartSpan& span, ReadingColumn column, double factor,
                                                       std::int64_t slider);
// The white-edged black marker box over the picture.
void DrawChartMarker(QImage& image, const QRect& box);

} // namespace desk
