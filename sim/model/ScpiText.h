#pragma once
// Text helpers shared by the SCPI parser and the reply formatters. Everything
// here is independent of the C locale: the model also runs inside the desktop
// process, where the user's locale may use a decimal comma.
#include <optional>
#include <string>
#include <string_view>

namespace sim {

char asciiUpper(char c);
std::string toUpper(std::string_view text);
bool isBlank(char c);
std::string_view trim(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// Reads a decimal number ("10", "-1.5", ".5", "1E-6", "+2.") from the start
// of text. Returns the value and sets consumed to its length; returns nothing
// when text does not start with a number. A number that does not fit a
// double is reported through outOfRange.
std::optional<double> parseDecimalPrefix(std::string_view text, std::size_t& consumed, bool& outOfRange);

// The meter's number format, "%+.8E": "+1.23456789E+00", "-5.00000000E-03".
std::string formatScpiNumber(double value);
// "%.15f", the form the temperature coefficients are exchanged in.
std::string formatFixed15(double value);

} // namespace sim
