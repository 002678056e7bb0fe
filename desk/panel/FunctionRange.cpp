/*
 * Works out a meter's function and range lines. It asks "func?", turns the short names into their
 * full form, and drops any reply that is not a plain function name with a known root. It then
 * sends the auto-range query and the range or sensor-type query that the function needs.
 * rowStartingWith finds the FunctionTable row by prefix, and the row constants below choose how
 * the range line is built. The two formatters scale range values into m, K or M steps, or into n,
 * u or m steps.
 */
#include "desk/panel/FunctionRange.h"

#include "desk/link/InstrumentLink.h"

#include "desk/app/MeasurementTables.h"
#include "desk/app/NumberText.h"

#include <algorithm>
#include <cctype>

namespace desk::panel {

namespace {

// FunctionTable rows this file handles specially; rows 0 to kLastRangedRow get a numeric range
// query.
constexpr int kDcRatioRow = 12;
constexpr int kTemperatureRow = 10;
constexpr int kThermocoupleRow = 11;
constexpr int kCapacitanceRow = 13;
constexpr int kLastRangedRow = 7;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The first row whose scpiRoot is a prefix of the function wins, so table order decides between
// roots that start alike.
std::optional<int> rowStartingWith(std::string_view function) {
    for (std::size_t row = 0; row < FunctionTable.size(); ++row)
        if (function.starts_with(FunctionTable[row].scpiRoot)) return static_cast<int>(row);
    return std::nullopt;
}

// A cleaned reply of "VOLT" becomes "VOLT:DC", so that prefix matching and the ":range?" and
// ":RANGe:AUTO?" commands built from it use the full form.
std::string normalise(const std::string& reply) {
    std::string f = WithoutQuotesAndLineFeeds(reply);
    if (f == "VOLT") return "VOLT:DC";
    if (f == "CURR") return "CURR:DC";
    if (f == "FREQ") return "FREQ:VOLT";
    if (f == "PER") return "PER:VOLT";
    return f;
}

} // namespace

bool IsKnownFunctionName(std::string_view function) {
    // Empty text, or any character other than a letter, digit or ':', rejects the name, so
    // "VOLT:DC;*RST" fails on the ';'.
    const bool plain = !function.empty() && std::all_of(function.begin(), function.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ':';
    });
    return plain && rowStartingWith(function).has_value();
}

// Example: 0.1 gives "100m", 100 gives "100", 1000 gives "1K" and 1e7 gives "10M"; exactly 1 falls
// through to "1".
std::string FormatRangeValue(double v) {
    if (v < 1) return FormatFixed(v * 1000, 0) + "m";
    if (v >= 1000000) return FormatFixed(v * 1e-6, 0) + "M";
    if (v >= 1000) return FormatFixed(v * 0.001, 0) + "K";
    return FormatFixed(v, 0);
}

// The bounds are inclusive: 1e-7 gives "100 n", 1e-6 gives "1 u", 1e-3 gives "1 m" and 1 gives
// "1".
std::string FormatCapacitanceRange(double v) {
    if (v <= 1e-7) return FormatFixed(v * 1e9, 0) + " n";
    if (v <= 0.0001) return FormatFixed(v * 1e6, 0) + " u";
    if (v <= 0.01) return FormatFixed(v * 1000, 0) + " m";
    return FormatFixed(v, 0);
}

std::optional<FunctionAndRange> ReadFunctionAndRange(const MeterQuery& query, bool rv7310, bool autoRangeFlag) {
    const std::string reply = query("func?\n");
    if (reply.empty()) return std::nullopt;
    std::string f = normalise(reply);
    // A reply that is not a plain, known function name (extra SCPI after a
    // ';', a stray key such as "CURR" inside other text) is not recognised.
    if (!IsKnownFunctionName(f)) return std::nullopt;

    // Set when the auto-range reply contains a "1" anywhere; it stays false where no auto query is
    // sent.
    bool autoReply = false;
    auto askAuto = [&](const std::string& command) { autoReply = contains(query(command), "1"); };
    if (contains(f, "VOLT:RAT")) {
        askAuto(rv7310 ? "VOLT:DC:RAT:RANG:AUTO?\n" : "VOLT:DC:RANG:AUTO?\n");
    } else if (contains(f, "CURR") || contains(f, "VOLT") || contains(f, "FRES") || contains(f, "RES")
               || contains(f, "PER") || contains(f, "FREQ") || contains(f, "CAP")) {
        if (!contains(f, "RAT")) askAuto(f + ":RANGe:AUTO?\n");
    } else if (!(contains(f, "CONT") || contains(f, "DIOD") || contains(f, "TEMP") || contains(f, "TCO"))) {
        return std::nullopt;
    }

    // The dereference holds because IsKnownFunctionName already required a matching row.
    int row = *rowStartingWith(f);
    FunctionAndRange texts;
    // The label is taken before a DC ratio is moved to row 0, so the function line keeps the
    // ratio's label.
    texts.functionText = "Function : " + std::string(FunctionTable[static_cast<std::size_t>(row)].label);

    // A DC ratio reads its range, and takes its unit, from row 0.
    if (row == kDcRatioRow) {
        f = rv7310 ? "VOLT:DC:RAT" : "VOLT:DC";
        row = 0;
    }
    if (row <= kLastRangedRow) {
        const std::string r = FormatRangeValue(TextToNumber(query(f + ":range?\n")));
        if (autoRangeFlag) {
            texts.rangeText = "Range : AUTO";
        } else if ((f == "FREQ:VOLT" || f == "PER:VOLT" || f == "VOLT:AC") && r == "1K") {
            texts.rangeText = "Range : 750 VAC";  // the top AC range is reported as 1000 V
        } else {
            texts.rangeText = "Range : " + r + "  " + std::string(FunctionTable[static_cast<std::size_t>(row)].rangeUnit);
        }
    } else if (row == kTemperatureRow) {
        // The meter's reply is appended unchanged.
        texts.rangeText = "Type : " + query("SENS:TEMP:RTD:TYPE?\n");
    } else if (row == kThermocoupleRow) {
        texts.rangeText = "Type : " + query("SENS:TCO:TYPE?\n");
    } else if (row == kCapacitanceRow) {
        const std::string r = FormatCapacitanceRange(TextToNumber(query("sens:cap:rang?\n")));
        texts.rangeText = autoRangeFlag ? "Range : AUTO" : "Range : " + r + "F";
    }
    // Only a ranged or ratio function can set autoReply, so the "Type :" lines of TEMP and TCO are
    // never overwritten.
    if (autoReply) texts.rangeText = "Range : AUTO";
    return texts;
}

} // namespace desk::panel
