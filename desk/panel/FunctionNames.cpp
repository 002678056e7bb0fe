/*
 * Maps between the panel's labels and the meters' SCPI function names by a linear search of
 * FunctionLabels. It also picks the second-display choices for a function text by a substring
 * search over kRows. A name or label with no match gives "NONE", and a text that matches no key
 * gives an empty span.
 */
#include "desk/panel/FunctionNames.h"

namespace desk::panel {

namespace {

using Choices = std::span<const std::string_view>;

constexpr std::string_view kAfterDcv[] = {"DCI", "ACV", "FREQ", "PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kAfterAcv[] = {"DCV", "DCI", "FREQ", "PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kAfterDci[] = {"DCV", "ACV", "ACI", "FREQ", "PERIOD", "CURR FREQ", "CURR PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kAfterAci[] = {"DCI", "CURR FREQ", "CURR PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kThermocoupleOnly[] = {"TCOUPL", "NONE"};
constexpr std::string_view kAfterFreq[] = {"DCV", "DCI", "ACV", "PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kAfterPeriod[] = {"DCV", "DCI", "ACV", "FREQ", "TCOUPL", "NONE"};
constexpr std::string_view kAfterTcoupl[] = {"DCV", "DCI", "RES", "FRES", "ACV", "ACI", "FREQ", "PERIOD",
                                             "CURR FREQ", "CURR PERIOD", "CAP", "TEMP", "NONE"};

// A key looked for anywhere in the function text, with the choices returned for it; several keys
// share kThermocoupleOnly.
struct ChoiceRow {
    std::string_view key;
    Choices choices;
};

// Order matters: "PER" would also match "PERIOD" texts, and is meant to.
constexpr ChoiceRow kRows[] = {
    {"DCV", kAfterDcv}, {"ACV", kAfterAcv}, {"DCI", kAfterDci}, {"ACI", kAfterAci},
    {"2W", kThermocoupleOnly}, {"4W", kThermocoupleOnly}, {"CAP", kThermocoupleOnly},
    {"FREQ", kAfterFreq}, {"PER", kAfterPeriod}, {"TCOUPL", kAfterTcoupl}, {"TEMP", kThermocoupleOnly},
};

} // namespace

std::string_view LabelOfFunction(std::string_view scpiName) {
    for (const auto& entry : FunctionLabels)
        if (entry.scpiName == scpiName) return entry.label;
    return "NONE";
}

std::string_view FunctionOfLabel(std::string_view label) {
    for (const auto& entry : FunctionLabels)
        if (entry.label == label) return entry.scpiName;
    return "NONE";
}

// The first row whose key occurs wins. A text such as "Function : CURR PERIOD" matches no earlier
// key, so "PER" gives it kAfterPeriod.
Choices SecondDisplayChoicesFor(std::string_view functionText) {
    for (const auto& row : kRows)
        if (functionText.find(row.key) != std::string_view::npos) return row.choices;
    // An empty span, so a text that no key matches offers no second display.
    return {};
}

} // namespace desk::panel
