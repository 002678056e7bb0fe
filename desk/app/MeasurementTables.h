#pragma once
// The two read-only tables every RV-DESK window shares: the measurement
// functions of the meters and the vertical scale steps of the graphs.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace desk {

struct FunctionEntry {
    std::string_view scpiRoot;   // the function as the meter names it in its "func?" reply
    std::string_view label;      // shown after "Function : "
    std::string_view rangeUnit;  // printed after the range value; empty where there is none
};

inline constexpr std::size_t kFunctionCount = 14;

// Row numbers are fixed: the panel and the settings address functions by row.
inline constexpr std::array<FunctionEntry, kFunctionCount> FunctionTable{{
    {"VOLT:DC", "DCV", "VDC"},
    {"CURR:DC", "DCI", "ADC"},
    {"VOLT:AC", "ACV", "VAC"},
    {"CURR:AC", "ACI", "AAC"},
    {"RES", "2W", "Ohm"},
    {"FRES", "4W", "Ohm"},
    {"FREQ", "FREQ", "VAC"},  // frequency and period are ranged by the AC-voltage range
    {"PER", "PERIOD", "VAC"},
    {"CONT", "CONT", "Ohm"},
    {"DIOD", "DIOD", ""},
    {"TEMP", "TEMP", ""},
    {"TCO", "TCOUPL", ""},
    {"VOLT:RAT", "DC Ratio", ""},
    {"CAP", "CAP", ""},
}};

// The first row whose SCPI root equals scpiRoot exactly; nullopt for none.
std::optional<int> FindFunctionRow(std::string_view scpiRoot);

struct DivisionStep {
    std::string_view label;  // one division of the vertical axis: "500m", "2 u", "1 n", ...
    double factor = 0;       // divisions per unit: 1 / the label's value
};

inline constexpr int kDivisionRows = 81;      // room the table has
inline constexpr int kLastDivisionRow = 40;   // rows 0..40 are filled
inline constexpr int kDefaultDivisionRow = 13;  // "1", factor 1

// Indexing clamps to 0..kLastDivisionRow, so an out-of-range row (from a
// spin box, a stored setting or arithmetic on a row) reads the nearest real
// step instead of an empty one or memory past the table.
class DivisionSteps {
public:
    constexpr const DivisionStep& operator[](int row) const {
        return rows_[static_cast<std::size_t>(row < 0 ? 0 : row > kLastDivisionRow ? kLastDivisionRow : row)];
    }
    // Every row including the empty ones, for callers that list the room.
    constexpr const std::array<DivisionStep, kDivisionRows>& rows() const { return rows_; }

private:
    static constexpr std::array<DivisionStep, kDivisionRows> Build() {
        constexpr DivisionStep filled[kLastDivisionRow + 1] = {
            {"20000", 5e-05}, {"10000", 0.0001}, {"5000", 0.0002}, {"2000", 0.0005},
            {"1000", 0.001},  {"500", 0.002},    {"200", 0.005},   {"100", 0.01},
            {"50", 0.02},     {"20", 0.05},      {"10", 0.1},      {"5", 0.2},
            {"2", 0.5},       {"1", 1},          {"500m", 2},      {"200m", 5},
            {"100m", 10},     {"50m", 20},       {"20m", 50},      {"10m", 100},
            {"5m", 200},      {"2m", 500},       {"1m", 1000},     {"500 u", 2000},
            {"200 u", 5000},  {"100 u", 10000},  {"50 u", 20000},  {"20 u", 50000},
            {"10 u", 100000}, {"5 u", 200000},   {"2 u", 500000},  {"1 u", 1000000},
            {"500 n", 2000000},   {"200 n", 5000000},   {"100 n", 10000000},
            {"50 n", 20000000},   {"20 n", 50000000},   {"10 n", 100000000},
            {"5 n", 200000000},   {"2 n", 500000000},   {"1 n", 1000000000},
        };
        std::array<DivisionStep, kDivisionRows> rows{};
        for (int i = 0; i <= kLastDivisionRow; ++i) rows[static_cast<std::size_t>(i)] = filled[i];
        return rows;
    }
    std::array<DivisionStep, kDivisionRows> rows_ = Build();
};

inline constexpr DivisionSteps DivisionTable{};

} // namespace desk
