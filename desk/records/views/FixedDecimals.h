#pragma once
// Numbers with 14 decimals, as the text export writes them: the digits of
// the exact value of the double, correctly rounded (ties to even), the same
// digits std::to_chars gives in fixed form with precision 14, at a fraction
// of its cost for the magnitudes readings have.
#include <cstddef>

namespace desk {

// The longest text: a double's integer part (309 digits), sign, point, 14 decimals.
inline constexpr std::size_t kFixed14MaxChars = 330;

// Writes `value` to `out` (room for kFixed14MaxChars) and returns the end.
char* WriteFixed14(char* out, double value);

} // namespace desk
