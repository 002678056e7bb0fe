#pragma once
// Decoding of program data: numbers with optional unit suffixes, the MIN,
// MAX and DEF keywords, booleans, character data and strings.
#include "sim/model/ProgramMessage.h"

#include <span>
#include <string>
#include <string_view>

namespace sim {

enum class NumericKeyword { None, Minimum, Maximum, Default };

struct NumericValue {
    double value = 0.0;
    NumericKeyword keyword = NumericKeyword::None;
};

// unit: the base unit a suffix may name ("V", "A", "OHM", "F", "HZ", "S");
// empty when the value takes no suffix. "10 V", "10V", "10 mV", "1E-6" and
// "0.100000000000" are all numbers; MIN/MAX/DEF come back as keywords.
NumericValue parseNumeric(const Parameter& parameter, std::string_view unit);

// ON, OFF, or a number (non-zero after rounding is on).
bool parseBoolean(const Parameter& parameter);

// Character data such as "IMM" or "PT100", upper-cased; a quoted form is
// tolerated.
std::string parseWord(const Parameter& parameter);

// Throws -109 when fewer, -108 when more parameters were sent.
void expectParameterCount(std::span<const Parameter> parameters, std::size_t min, std::size_t max);

// Picks a value from a list of allowed settings: the smallest entry that is
// at least the requested magnitude. Throws -222 when the request is beyond
// the largest entry; MIN/MAX pick the ends and DEF picks fallback.
std::size_t pickAtLeast(std::span<const double> choices, const NumericValue& request, std::size_t fallback);

} // namespace sim
