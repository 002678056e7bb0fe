#pragma once
// Splits a SCPI program message into its units and each unit into header and
// parameters (IEEE 488.2 syntax, as far as the meters use it).
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Parameter {
    std::string text;     // trimmed; the contents without the quotes for a string
    bool quoted = false;  // a '"' or '\'' delimited string
};

struct ProgramUnit {
    bool common = false;    // "*IDN?" and friends; nodes holds the one keyword without '*'
    bool absolute = false;  // the header began with ':'
    bool query = false;
    std::vector<std::string> nodes;  // upper-cased header keywords
    std::vector<Parameter> parameters;
};

// Splits at ';' outside quoted strings. Blank units are dropped.
std::vector<std::string_view> splitProgramUnits(std::string_view message);

// Throws ScpiError on a malformed unit.
ProgramUnit parseProgramUnit(std::string_view unit);

} // namespace sim
