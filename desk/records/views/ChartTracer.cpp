#include "desk/records/views/ChartTracer.h"

#include "desk/records/store/RecordNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace desk {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

std::int64_t PlotY(double value, double factor) {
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
std::int64_t DeviceY(std::int64_t logicalY, int height) { return floorDiv((500 - logicalY) * height, 1000); }

std::int64_t DeviceX(std::int64_t logicalX, std::int64_t span, int width) {
    return floorDiv(logicalX * width + span / 2, span);
}

ChartTracer::ChartTracer(TraceSink& sink, std::int64_t span, int width, int height)
    : sink_(sink), span_(std::max<std::int64_t>(span, 1)), width_(width), height_(height) {
    remainder_ = span_ / 2;
}

void ChartTracer::flushRun() {
    if (runPoints_ >= 2) sink_.Span(previousX_, runTop_, runBottom_);
    runPoints_ = 0;
}

void ChartTracer::Add(std::optional<std::int64_t> logicalY) {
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

void ChartTracer::Finish() { flushRun(); }

} // namespace desk
