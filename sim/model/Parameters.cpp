/*
 * Turns the text of SCPI parameters into values, and throws ScpiError codes when it cannot.
 * Numbers go through parseDecimalPrefix, and any trailing letters are checked against the caller's
 * unit to scale the value. MIN, MAX and DEF short-circuit as keywords, which pickAtLeast later
 * maps to the list ends or a fallback index. A quoted string is refused wherever a number or
 * boolean is expected.
 */
#include "sim/model/Parameters.h"

#include "sim/model/ScpiError.h"
#include "sim/model/ScpiText.h"

#include <cmath>

namespace sim {

namespace {

bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "MIN"/"MINIMUM" and the like.
NumericKeyword numericKeyword(std::string_view upper)
{
    if (upper == "MIN" || upper == "MINIMUM")
        return NumericKeyword::Minimum;
    if (upper == "MAX" || upper == "MAXIMUM")
        return NumericKeyword::Maximum;
    if (upper == "DEF" || upper == "DEFAULT")
        return NumericKeyword::Default;
    return NumericKeyword::None;
}

// Example with unit "V": "MV" ends in the unit and leaves the prefix "M", giving 1e-3, so "10 mV"
// parses to 0.01. "KV" gives 1e3, while "XV" or a bare "M" throws. Any suffix throws when the
// caller takes no unit.
double suffixMultiplier(std::string_view suffix, std::string_view unit)
{
    if (suffix.empty())
        return 1.0;
    if (unit.empty())
        throw ScpiError{scpi_error::InvalidSuffix};
    if (suffix == unit)
        return 1.0;
    // SCPI reads "MOHM" and "MHZ" as mega; elsewhere "M" is milli and "MA"
    // a mega prefix.
    if ((unit == "OHM" || unit == "HZ") && suffix.size() == unit.size() + 1 && suffix.front() == 'M'
        && suffix.substr(1) == unit)
        return 1e6;
    // The suffix must be strictly longer than the unit and end with it, so what remains is a
    // non-empty prefix.
    if (suffix.size() <= unit.size() || suffix.substr(suffix.size() - unit.size()) != unit)
        throw ScpiError{scpi_error::InvalidSuffix};
    const std::string_view prefix = suffix.substr(0, suffix.size() - unit.size());
    if (prefix == "G") return 1e9;
    if (prefix == "MA") return 1e6;
    if (prefix == "K") return 1e3;
    if (prefix == "M") return 1e-3;
    if (prefix == "U") return 1e-6;
    if (prefix == "N") return 1e-9;
    if (prefix == "P") return 1e-12;
    throw ScpiError{scpi_error::InvalidSuffix};
}

} // namespace

NumericValue parseNumeric(const Parameter& parameter, std::string_view unit)
{
    if (parameter.quoted)
        throw ScpiError{scpi_error::DataTypeError};
    const std::string upper = toUpper(parameter.text);
    // Keywords are matched against the whole upper-cased text and carry the value 0.
    if (const NumericKeyword keyword = numericKeyword(upper); keyword != NumericKeyword::None)
        return {0.0, keyword};

    std::size_t consumed = 0;
    bool outOfRange = false;
    const auto number = parseDecimalPrefix(upper, consumed, outOfRange);
    if (!number)
        throw ScpiError{scpi_error::DataTypeError};
    if (outOfRange)
        throw ScpiError{scpi_error::DataOutOfRange};
    // Only letters may follow the number, so a leftover such as "2V2" throws the numeric-data
    // error rather than a suffix error.
    const std::string_view suffix = trim(std::string_view(upper).substr(consumed));
    for (char c : suffix)
        if (!isLetter(c))
            throw ScpiError{scpi_error::NumericDataError};
    const double value = *number * suffixMultiplier(suffix, unit);
    // A finite number times a prefix can still overflow; for example, 1E300 with "GV" becomes
    // infinite.
    if (!std::isfinite(value))
        throw ScpiError{scpi_error::DataOutOfRange};
    return {value, NumericKeyword::None};
}

bool parseBoolean(const Parameter& parameter)
{
    if (parameter.quoted)
        throw ScpiError{scpi_error::DataTypeError};
    const std::string upper = toUpper(parameter.text);
    if (upper == "ON")
        return true;
    if (upper == "OFF")
        return false;
    std::size_t consumed = 0;
    bool outOfRange = false;
    const auto number = parseDecimalPrefix(upper, consumed, outOfRange);
    // Unlike parseNumeric, no suffix is allowed here: the whole text must be the number.
    if (!number || consumed != upper.size())
        throw ScpiError{scpi_error::IllegalParameterValue};
    // A number too large to hold counts as on. Otherwise 0.4 rounds to off and 0.6 rounds to on.
    return outOfRange || std::round(*number) != 0.0;
}

std::string parseWord(const Parameter& parameter)
{
    if (parameter.text.empty())
        throw ScpiError{scpi_error::IllegalParameterValue};
    for (char c : parameter.text)
        if (!isWordChar(c))
            throw ScpiError{parameter.quoted ? scpi_error::IllegalParameterValue : scpi_error::InvalidCharacterData};
    return toUpper(parameter.text);
}

void expectParameterCount(std::span<const Parameter> parameters, std::size_t min, std::size_t max)
{
    if (parameters.size() < min)
        throw ScpiError{scpi_error::MissingParameter};
    if (parameters.size() > max)
        throw ScpiError{scpi_error::ParameterNotAllowed};
}

std::size_t pickAtLeast(std::span<const double> choices, const NumericValue& request, std::size_t fallback)
{
    // An empty list throws even for MIN, MAX or DEF.
    if (choices.empty())
        throw ScpiError{scpi_error::IllegalParameterValue};
    switch (request.keyword) {
    case NumericKeyword::Minimum: return 0;
    case NumericKeyword::Maximum: return choices.size() - 1;
    case NumericKeyword::Default: return fallback;
    case NumericKeyword::None: break;
    }
    // Example: with choices {0.02, 0.1, 1, 10}, a request of -0.5 picks index 2. A request of 20
    // exceeds every entry and throws.
    const double magnitude = std::fabs(request.value);
    for (std::size_t i = 0; i < choices.size(); ++i)
        // The tolerance lets "0.100000000000" land on the 0.1 entry however
        // the decimal text rounded.
        if (magnitude <= choices[i] * (1.0 + 1e-9))
            return i;
    throw ScpiError{scpi_error::DataOutOfRange};
}

} // namespace sim
