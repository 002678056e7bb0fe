#pragma once
// The points of the eight trend traces: trace d (0-3) is the primary reading
// of device d, trace d + 4 its secondary reading. One fixed block that is
// never reallocated; each trace holds its points oldest first, and 0 means
// "no point" (a true zero reading is stored as kZeroPoint).
#include <array>
#include <span>

namespace desk::panel {

class TrendBuffers {
public:
    static constexpr int kTraces = 8;
    static constexpr int kMaxDots = 2000;

    TrendBuffers();

    // Every point of every trace back to "no point".
    void clear();

    int dots() const { return dots_; }
    // Changes the chart width. When more points are held than fit, the newest
    // `dots` of them are kept, so the trace stays in order.
    void setDots(int dots);

    int fillCount() const { return fillCount_; }
    void resetFill() { fillCount_ = 0; }

    // Makes room for this tick's point and returns its index (fillCount - 1):
    // while filling the count grows; once full, the given traces move one
    // place towards the start, dropping their oldest point.
    int advance(std::span<const int> traces);

    void set(int trace, int point, double value);
    double at(int trace, int point) const;
    // The points of a trace in use, oldest first.
    std::span<const double> points(int trace) const;

private:
    static bool valid(int trace) { return trace >= 0 && trace < kTraces; }

    std::array<std::array<double, kMaxDots>, kTraces> points_{};
    int dots_ = 100;
    int fillCount_ = 0;
};

} // namespace desk::panel
