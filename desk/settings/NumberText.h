#pragma once
// Numbers in the texts exchanged with the meters and shown in the coefficient
// boxes. Everything here ignores the user's locale: the meters always write a
// decimal point, and Qt switches the C library to the user's locale.
#include <optional>
#include <string>
#include <string_view>

namespace desk::settings {

// The leading number of a reply, read the way the C library's text-to-number
// conversion reads it ("+1.00000000E+01" is 10); 0 when the text does not
// start with a number.
double LeadingNumber(std::string_view text);

// A number with a fixed count of decimals ("%.12f", "%.15f", "%.1f"), as long
// as the value needs: 1e300 gives all of its digits, never a cut text.
std::string FormatFixed(double value, int decimals);

// The whole text of an edit box as a number: blanks around it are allowed,
// anything else is not. nullopt for an empty box, "abc", "1.5x", inf or nan.
std::optional<double> ParseNumberBox(std::string_view text);

// How a number is written back into an edit box: up to 15 significant digits
// ("0.00385", "100", "-1e-05").
std::string FormatNumberBox(double value);

// Removes every double quote and line feed ("\"VOLT\"\n" gives "VOLT").
std::string WithoutQuotesAndLineFeeds(std::string_view text);

} // namespace desk::settings
