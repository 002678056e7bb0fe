#pragma once
// The measurement functions of the two meter models: how their headers are
// spelled, how "FUNC?" names them, which models have them, their ranges and
// the signal the simulated input applies to each by default.
#include "sim/model/Meter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sim {

enum class Fn : std::uint8_t {
    DcVolts,
    DcCurrent,
    AcVolts,
    AcCurrent,
    Res2W,
    Res4W,
    Frequency,       // of the voltage input
    Period,          // of the voltage input
    CurrentFrequency,
    CurrentPeriod,
    Continuity,
    Diode,
    Rtd,             // "TEMP": resistance temperature sensors
    Thermocouple,    // "TCO"
    DcRatio,
    Capacitance,
};
inline constexpr std::size_t FunctionCount = 16;

inline std::size_t indexOf(Fn fn) { return static_cast<std::size_t>(fn); }

unsigned modelBit(Model model);
inline constexpr unsigned BothMeters = 1u | 2u;  // RV-7310 | RV-7320
inline constexpr unsigned Rv7310Only = 1u;
inline constexpr unsigned Rv7320Only = 2u;

enum class RangeKind : std::uint8_t {
    Selectable,  // manual or auto range
    Fixed,       // one range that cannot be changed (continuity, diode)
    None,        // temperatures: no range at all
};

struct FunctionInfo {
    Fn fn;
    const char* headerPattern;  // keywords after "[SENSe]:" or "CONFigure:"
    const char* reportName;     // "FUNC?" and "FUNC2?" reply, without the quotes
    unsigned models;            // modelBit mask
    bool onSecondDisplay;       // may be chosen for the RV-7310's second display
    RangeKind rangeKind;
    const char* rangeUnit;      // suffix unit of range values; "" for none
};

std::span<const FunctionInfo> allFunctions();
const FunctionInfo& functionInfo(Fn fn);

// Finds the function a header fragment or a quoted function name denotes
// ("VOLT", "VOLT:DC", "FREQ:VOLT", "TCOUPLE" ...); models filters by model.
std::optional<Fn> findFunction(std::span<const std::string> nodes, unsigned models);

// Ascending range values in base units; empty for RangeKind::None.
std::span<const double> rangesOf(Fn fn, Model model);

// Sensor types of the temperature function, and the thermocouple type
// letters a model knows.
std::span<const char* const> rtdSensorTypes();
std::string_view thermocoupleTypes(Model model);

// The signal a fresh meter sees on each function's input.
double defaultInput(Fn fn);

// The function whose input amplitude decides the range of a frequency,
// period or ratio measurement; those functions' own input is what they read.
std::optional<Fn> amplitudeSource(Fn fn);

} // namespace sim
