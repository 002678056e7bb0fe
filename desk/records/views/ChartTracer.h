#pragma once
// Turning a series of readings into the lines of the record chart. The
// chart's logical coordinates: x runs from 0 to the span S across the plot's
// width; y is the reading times the division factor times 100, so +500 is
// the top edge, -500 the bottom edge and each grid row is 100.
//
// Many readings share one pixel column of a long record. Inside a column the
// lines between successive readings are vertical, and together they cover
// exactly the pixels from the lowest to the highest of those readings; only
// the lines that cross from one column to the next need their own ends. So
// the tracer keeps, per column, the lowest and highest point of each
// unbroken run and the run's first and last point, and hands out one
// vertical span per run and one line per column crossing: the same pixels as
// drawing every line, at the cost of two or three lines per column.
#include "desk/records/store/RecordNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace desk {

inline constexpr int kPlotWidth = 584;
inline constexpr int kPlotHeight = 337;
// Logical y of an overloaded reading: above the visible area.
inline constexpr std::int64_t kOverloadY = 2001;

// Logical y of a reading: value x factor x 100, cut toward zero; 9.9e37 is
// kOverloadY; anything beyond the range of a 32-bit coordinate is held at
// its edge, so the line keeps leaving the plot in the same direction.
// (Defined here, with DeviceY and ChartTracer::Add, because drawing a record
// runs them for every reading.)
inline std::int64_t PlotY(double value, double factor);

// The device row of a logical y on a plot `height` pixels high.
inline std::int64_t DeviceY(std::int64_t logicalY, int height = kPlotHeight);

// Where the lines go. Device coordinates; points may lie far outside the plot.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    // Every pixel of column x from row top to row bottom (top <= bottom).
    virtual void Span(std::int64_t x, std::int64_t top, std::int64_t bottom) = 0;
    virtual void Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) = 0;
};

class ChartTracer {
public:
    // The series has span + 1 readings (x = 0 .. span); span >= 1.
    ChartTracer(TraceSink& sink, std::int64_t span, int width = kPlotWidth, int height = kPlotHeight);

    // The next reading's logical y, or nothing for a reading that breaks the
    // line (a second value that is not there): no line reaches it.
    inline void Add(std::optional<std::int64_t> logicalY);
    // Hands out what is still held; call once after the last reading.
    void Finish();

    std::int64_t plotted() const { return plotted_; }

private:
    inline void flushRun();

    TraceSink& sink_;
    std::int64_t span_;
    int width_;
    int height_;
    // The device column of the next reading, kept by adding the width per
    // reading instead of dividing for each one.
    std::int64_t column_ = 0;
    std::int64_t remainder_ = 0;
    bool first_ = true;

    bool havePrevious_ = false;
    std::int64_t previousX_ = 0;
    std::int64_t previousY_ = 0;
    int runPoints_ = 0;
    std::int64_t runTop_ = 0;
    std::int64_t runBottom_ = 0;
    std::int64_t plotted_ = 0;
};

// The plot's device column of logical x when the span is S (S >= 1).
std::int64_t DeviceX(std::int64_t logicalX, std::int64_t span, int width = kPlotWidth);

namespace chart_detail {

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace chart_detail

inline std::int64_t PlotY(double value, double factor) {
    if (value == OverloadValue) return kOverloadY;
    const double y = value * factor * 100.0;
    constexpr double top = std::numeric_limits<std::int32_t>::max();
    constexpr double bottom = -static_cast<double>(std::numeric_limits<std::int32_t>::max());
    if (std::isnan(y)) return 0;
    if (y >= top) return static_cast<std::int64_t>(top);
    if (y <= bottom) return static_cast<std::int64_t>(bottom);
    return static_cast<std::int64_t>(y);  // cut toward zero
}

// The window is 2000 logical units high over twice the plot's height, with
// logical 0 at half the height, so +500 is the top row and -500 the bottom.
inline std::int64_t DeviceY(std::int64_t logicalY, int height) {
    return chart_detail::FloorDiv((500 - logicalY) * height, 1000);
}

inline void ChartTracer::flushRun() {
    if (runPoints_ >= 2) sink_.Span(previousX_, runTop_, runBottom_);
    runPoints_ = 0;
}

inline void ChartTracer::Add(std::optional<std::int64_t> logicalY) {
    if (!first_) {
        remainder_ += width_;
        if (remainder_ >= span_) {
            column_ += remainder_ / span_;
            remainder_ %= span_;
        }
    }
    first_ = false;
    const std::int64_t x = column_;
    if (!logicalY) {
        flushRun();
        havePrevious_ = false;
        return;
    }
    const std::int64_t y = DeviceY(*logicalY, height_);
    ++plotted_;
    if (havePrevious_ && x == previousX_) {
        if (runPoints_ == 0) {
            runTop_ = runBottom_ = previousY_;
            runPoints_ = 1;
        }
        runTop_ = std::min(runTop_, y);
        runBottom_ = std::max(runBottom_, y);
        ++runPoints_;
    } else {
        flushRun();
        if (havePrevious_) sink_.Line(previousX_, previousY_, x, y);
        runTop_ = runBottom_ = y;
        runPoints_ = 1;
    }
    havePrevious_ = true;
    previousX_ = x;
    previousY_ = y;
}

} // namespace desk
