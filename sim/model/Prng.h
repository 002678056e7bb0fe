#pragma once
// A small deterministic generator (SplitMix64): the same seed gives the same
// noise on every platform and in every process, unlike rand().
#include <cstdint>

namespace sim {

class Prng {
public:
    explicit Prng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [-1, 1).
    double symmetric()
    {
        const double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
        return unit * 2.0 - 1.0;
    }

private:
    std::uint64_t state_;
};

} // namespace sim
