/*
 * Maps logical x to device columns, rounding to nearest, and sets up the tracer that steps through
 * those columns.
 */
#include "desk/records/views/ChartTracer.h"

#include <algorithm>

namespace desk {

std::int64_t DeviceX(std::int64_t logicalX, std::int64_t span, int width) {
    return chart_detail::FloorDiv(logicalX * width + span / 2, span);
}

ChartTracer::ChartTracer(TraceSink& sink, std::int64_t span, int width, int height)
    : sink_(sink), span_(std::max<std::int64_t>(span, 1)), width_(width), height_(height) {
    // Starting at half the span makes the stepped column match DeviceX: with span 1000 and width
    // 584, reading 1 lands in column 1.
    remainder_ = span_ / 2;
}

void ChartTracer::Finish() { flushRun(); }

} // namespace desk
