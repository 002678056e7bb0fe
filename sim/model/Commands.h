#pragma once
// The meter's command set: header patterns bound to handlers, and the
// dispatch of one parsed program unit.
#include "sim/model/Functions.h"
#include "sim/model/MeterCore.h"
#include "sim/model/ProgramMessage.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

struct Call {
    std::optional<Fn> function;  // the function named in the header, for "<F>" patterns
    bool query = false;
    std::span<const Parameter> parameters;
};

// Returns the response of a query, nothing for a command. Throws ScpiError.
using Handler = std::optional<std::string> (*)(MeterCore& meter, const Call& call);

namespace access {
inline constexpr unsigned Set = 1;
inline constexpr unsigned Query = 2;
inline constexpr unsigned Both = Set | Query;
} // namespace access

inline constexpr unsigned AllInstruments = 1u | 2u | 4u;  // both meters and a foreign instrument

struct CommandSpec {
    // "*IDN" for a common command; otherwise keywords as in HeaderPattern.h,
    // where "<F>" stands for any function path ("VOLTage:[DC]", "RESistance" ...).
    const char* pattern;
    Handler handler;
    unsigned forms;   // access::Set, access::Query or both
    unsigned models;  // modelBit mask
};

std::span<const CommandSpec> commonCommands();
std::span<const CommandSpec> measurementCommands();
std::span<const CommandSpec> senseCommands();
// The scanner card's; listed first, as its ABORt also stops a scan.
std::span<const CommandSpec> scannerCommands();

// Executes one unit. path is the header path of the previous unit of the same
// message: a header that is unknown from the root is tried relative to it, so
// "SENS:VOLT:RANG 10;NPLC 1" works as on the meters. Throws ScpiError.
std::optional<std::string> dispatch(MeterCore& meter, const ProgramUnit& unit, std::vector<std::string>& path);

} // namespace sim
