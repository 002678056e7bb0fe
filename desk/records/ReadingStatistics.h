#pragma once
// Count, maximum, minimum and mean of a series of readings, kept as the
// readings arrive. The mean is a running mean (each reading moves it by its
// distance from it over the count), so it stays exact for long series of
// close values where a plain sum would lose digits. The same class serves a
// record's statistics (fed inside the database engine's aggregate) and live
// statistics of readings as they are taken.
#include <cstdint>
#include <optional>

namespace desk {

class ReadingStatistics {
public:
    void Add(double value) {
        ++count_;
        if (count_ == 1) {
            minimum_ = maximum_ = mean_ = value;
            return;
        }
        if (value < minimum_) minimum_ = value;
        if (value > maximum_) maximum_ = value;
        mean_ += (value - mean_) / static_cast<double>(count_);
    }
    void Reset() { *this = ReadingStatistics(); }

    std::int64_t count() const { return count_; }
    // Nothing before the first reading.
    std::optional<double> minimum() const { return given(minimum_); }
    std::optional<double> maximum() const { return given(maximum_); }
    std::optional<double> mean() const { return given(mean_); }

private:
    std::optional<double> given(double v) const { return count_ > 0 ? std::optional<double>(v) : std::nullopt; }

    std::int64_t count_ = 0;
    double minimum_ = 0;
    double maximum_ = 0;
    double mean_ = 0;
};

} // namespace desk
