#include "desk/records/views/FixedDecimals.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace desk {

namespace {

constexpr std::uint64_t kScale = 100000000000000ull;  // 10^14
constexpr std::uint64_t kFivePow14 = 6103515625ull;   // 5^14
// Below this magnitude value x 10^14 fits 63 bits.
constexpr double kFastLimit = 92233.0;

// Writes `n` as exactly `width` digits, zero-padded.
char* writePadded(char* out, std::uint64_t n, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return out + width;
}

char* writeWhole(char* out, std::uint64_t n) {
    char digits[20];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (length > 0) *out++ = digits[--length];
    return out;
}

} // namespace

char* WriteFixed14(char* out, double value) {
    if (!(std::fabs(value) < kFastLimit)) {
        // Large numbers, infinities and NaN: the library's exact form.
        return std::to_chars(out, out + kFixed14MaxChars, value, std::chars_format::fixed, 14).ptr;
    }
    // value = mantissa x 2^exponent exactly; value x 10^14 = mantissa x 5^14
    // x 2^(exponent + 14), rounded to a whole number with ties to even.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // 0.5 <= fraction < 1
    const std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kFivePow14;
    const int shift = -(exponent + 14);
    std::uint64_t units = 0;
    if (shift <= 0) {
        units = static_cast<std::uint64_t>(scaled << -shift);
    } else if (shift < 127) {
        const unsigned __int128 one = 1;
        const unsigned __int128 rest = scaled & ((one << shift) - 1);
        const unsigned __int128 half = one << (shift - 1);
        units = static_cast<std::uint64_t>(scaled >> shift);
        if (rest > half || (rest == half && (units & 1) != 0)) ++units;
    }  // else far below half a unit: zero
    if (std::signbit(value)) *out++ = '-';
    out = writeWhole(out, units / kScale);
    *out++ = '.';
    return writePadded(out, units % kScale, 14);
}

} // namespace desk
