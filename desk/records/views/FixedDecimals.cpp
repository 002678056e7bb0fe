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

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `n` (below 10^7) as exactly seven digits.
char* writeSeven(char* out, std::uint32_t n) {
    out[0] = static_cast<char>('0' + n / 1000000);
    n %= 1000000;
    std::memcpy(out + 1, kPairs + 2 * (n / 10000), 2);
    n %= 10000;
    std::memcpy(out + 3, kPairs + 2 * (n / 100), 2);
    std::memcpy(out + 5, kPairs + 2 * (n % 100), 2);
    return out + 7;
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
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;  // subnormal numbers and zero
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kFivePow14;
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
    if (bits >> 63) *out++ = '-';
    out = writeWhole(out, units / kScale);
    *out++ = '.';
    const std::uint64_t decimals = units % kScale;
    out = writeSeven(out, static_cast<std::uint32_t>(decimals / 10000000));
    return writeSeven(out, static_cast<std::uint32_t>(decimals % 10000000));
}

} // namespace desk
