/*
 * Holds the points of eight trace buffers. fillCount_ counts how many leading points are in use,
 * and dots_ is the most it may reach. advance grows the count until it reaches dots_, then scrolls
 * the named traces left by one. The caller then writes the new point with set at the index advance
 * returns. setDots keeps the newest points when the width shrinks.
 */
#include "desk/panel/TrendBuffers.h"

#include <algorithm>

namespace desk::panel {

TrendBuffers::TrendBuffers() { clear(); }

void TrendBuffers::clear() {
    // Only the points are zeroed; fillCount_ stays as it was until resetFill.
    for (auto& trace : points_) trace.fill(0.0);
}

void TrendBuffers::setDots(int dots) {
    dots_ = std::clamp(dots, 1, kMaxDots);
    if (fillCount_ > dots_) {
        // Example: 150 points held and width 100 give drop 50. Points 50–149 move to 0–99, and
        // 100–149 are zeroed.
        const int drop = fillCount_ - dots_;
        for (auto& trace : points_) {
            std::copy(trace.begin() + drop, trace.begin() + fillCount_, trace.begin());
            std::fill(trace.begin() + dots_, trace.begin() + fillCount_, 0.0);
        }
        fillCount_ = dots_;
    }
}

int TrendBuffers::advance(std::span<const int> traces) {
    if (fillCount_ < dots_) {
        ++fillCount_;
    } else {
        fillCount_ = dots_;
        for (int t : traces) {
            if (!valid(t)) continue;
            auto& trace = points_[static_cast<std::size_t>(t)];
            // Only the in-use prefix moves, so the last slot keeps its old value until set
            // overwrites it.
            std::copy(trace.begin() + 1, trace.begin() + fillCount_, trace.begin());
        }
    }
    return fillCount_ - 1;
}

void TrendBuffers::set(int trace, int point, double value) {
    if (valid(trace) && point >= 0 && point < kMaxDots)
        points_[static_cast<std::size_t>(trace)][static_cast<std::size_t>(point)] = value;
}

double TrendBuffers::at(int trace, int point) const {
    if (!valid(trace) || point < 0 || point >= kMaxDots) return 0.0;
    return points_[static_cast<std::size_t>(trace)][static_cast<std::size_t>(point)];
}

std::span<const double> TrendBuffers::points(int trace) const {
    if (!valid(trace)) return {};
    // The span covers fillCount_ points, not dots_, so a trace that is still filling returns fewer
    // points.
    return std::span<const double>(points_[static_cast<std::size_t>(trace)].data(), static_cast<std::size_t>(fillCount_));
}

} // namespace desk::panel
