#pragma once
// Numbers to and from text as every RV-DESK window reads meter replies and
// shows values. Nothing here depends on the C locale (the meters always write
// a decimal point), and no text has a fixed length: a reply such as "1e300"
// formats to its 300-odd digits.
#include <optional>
#include <string>
#include <string_view>

namespace desk {

// printf's "%.<precision>f" (round half to even on the exact binary value,
// "inf"/"nan" for those).
std::string FormatFixed(double value, int precision);

// The longest leading decimal number of the text after leading white space:
// optional sign, digits with an optional point, optional exponent. "nan",
// "inf" and hex forms are not numbers. A magnitude beyond the double range
// gives +-infinity, one below it 0. nullopt when no number starts the text.
std::optional<double> ParseLeadingNumber(std::string_view text);

// The standard conversion: the leading number, or 0 when there is none.
double TextToNumber(std::string_view text);

// "%f" of the value with trailing '0' characters and then a trailing '.'
// removed: 0.5 shows as "0.5", 2 as "2", 0 as "0".
std::string FormatTrimmed(double value);

} // namespace desk
