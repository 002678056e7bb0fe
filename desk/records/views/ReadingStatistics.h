#pragma once
// Count, maximum, minimum and mean of a series of readings, kept as the
// readings arrive. The mean is a running mean (each reading moves it by its
// distance from it over the count), so it stays exact for long series of
// close values where a plain sum would lose digits. The spread is kept the
// same way (the running sum of squared distances from the running mean), not
// as a sum of squares, which cancels to noise for readings near 1e6 that
// differ in their sixth decimal. The same class serves a
// record's statistics (fed inside the database engine's aggregate) and live
// statistics of readings as they are taken.
#include <cmath>
#include <cstdint>
#include <optional>

namespace desk {

class ReadingStatistics {
public:
    void Add(double value) {
        ++count_;
        if (count_ == 1) {
            minimum_ = maximum_ = mean_ = value;
            squaredDistances_ = 0;
            return;
        }
        if (value < minimum_) minimum_ = value;
        if (value > maximum_) maximum_ = value;
        const double distance = value - mean_;
        mean_ += distance / static_cast<double>(count_);
        squaredDistances_ += distance * (value - mean_);
    }
    void Reset() { *this = ReadingStatistics(); }

    std::int64_t count() const { return count_; }
    // Nothing before the first reading.
    std::optional<double> minimum() const { return given(minimum_); }
    std::optional<double> maximum() const { return given(maximum_); }
    std::optional<double> mean() const { return given(mean_); }
    // The sample variance and standard deviation (divided by count - 1):
    // nothing before the second reading.
    std::optional<double> variance() const {
        return count_ > 1 ? std::optional<double>(squaredDistances_ / static_cast<double>(count_ - 1)) : std::nullopt;
    }
    std::optional<double> standardDeviation() const {
        const auto v = variance();
        return v ? std::optional<double>(std::sqrt(*v)) : std::nullopt;
    }

private:
    std::optional<double> given(double v) const { return count_ > 0 ? std::optional<double>(v) : std::nullopt; }

    std::int64_t count_ = 0;
    double minimum_ = 0;
    double maximum_ = 0;
    double mean_ = 0;
    double squaredDistances_ = 0;
};

} // namespace desk
