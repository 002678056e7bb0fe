/*
 * Drives the three second-display boxes of the settings form from tables of function names, range
 * entries and resolution entries. The English text of the main function picks, by the first key it
 * contains, which second functions are offered, and every offered list ends in "NONE".
 * RefillSecondFunctions and SecondFunctionSelected only fill the boxes when the user changes
 * something. LoadSecondDisplay reads the meter through the query callback and selects matching
 * entries, and ApplySecondDisplay sends the selections back as commands. The display name links
 * everything: the box shows it, and SecondFunctionByDisplay maps it to the command and reply
 * texts.
 */
#include "desk/settings/SecondDisplay.h"

#include "desk/link/InstrumentLink.h"
#include "desk/settings/NumberText.h"

#include <array>
#include <climits>
#include <cmath>

namespace desk::settings {

namespace {

using Names = std::span<const std::string_view>;

// Each row ties together the three spellings of one function. The last row, "NONE", is also the
// fallback when a reply or a box selection matches no row. FREQ and PERIOD differ between command
// and reply only by the ":VOLT" in the command.
constexpr SecondFunctionName kFunctions[] = {
    {"DCV", "VOLT", "VOLT"},
    {"DCI", "CURR", "CURR"},
    {"RES", "RES", "RES"},
    {"FRES", "FRES", "FRES"},
    {"ACV", "VOLT:AC", "VOLT:AC"},
    {"ACI", "CURR:AC", "CURR:AC"},
    {"FREQ", "FREQ:VOLT", "FREQ"},
    {"PERIOD", "PER:VOLT", "PER"},
    {"CURR FREQ", "FREQ:CURR", "FREQ:CURR"},
    {"CURR PERIOD", "PER:CURR", "PER:CURR"},
    {"CAP", "CAP", "CAP"},
    {"TCOUPL", "TCO", "TCO"},
    {"TEMP", "TEMP", "TEMP"},
    {"NONE", "NONE", "NONE"},
};
constexpr std::string_view kNone = "NONE";

// Second functions offered for each main function, in box order. Each list ends with "NONE", which
// RefillSecondFunctions and LoadSecondDisplay rely on when they select the last entry.
constexpr std::string_view kWithDcVolts[] = {"DCI", "ACV", "FREQ", "PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kWithAcVolts[] = {"DCV", "DCI", "FREQ", "PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kWithDcCurrent[] = {"DCV", "ACV", "ACI", "FREQ", "PERIOD",
                                               "CURR FREQ", "CURR PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kWithAcCurrent[] = {"DCI", "CURR FREQ", "CURR PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kThermocoupleOnly[] = {"TCOUPL", "NONE"};
constexpr std::string_view kWithFrequency[] = {"DCV", "DCI", "ACV", "PERIOD", "TCOUPL", "NONE"};
constexpr std::string_view kWithPeriod[] = {"DCV", "DCI", "ACV", "FREQ", "TCOUPL", "NONE"};
constexpr std::string_view kWithThermocouple[] = {"DCV", "DCI", "RES", "FRES", "ACV", "ACI", "FREQ",
                                                  "PERIOD", "CURR FREQ", "CURR PERIOD", "CAP", "TEMP", "NONE"};

struct MainFunctionKey {
    std::string_view key;  // found anywhere in the English function-list text
    Names allowed;
};

// Tried in this order; "Period" is found by "Per", "Frequency" by "Freq".
constexpr MainFunctionKey kMainKeys[] = {
    {"DC V", kWithDcVolts},       {"AC V", kWithAcVolts},     {"DC C", kWithDcCurrent},
    {"AC C", kWithAcCurrent},     {"2W", kThermocoupleOnly},  {"4W", kThermocoupleOnly},
    {"CAP", kThermocoupleOnly},   {"Freq", kWithFrequency},   {"Per", kWithPeriod},
    {"TCOUPL", kWithThermocouple}, {"TEMP", kThermocoupleOnly},
};

// Range entries, by display name. Plain ranges are matched to a meter reply by the number
// TextToNumber reads from them. Resistance and capacitance ranges are matched by the text
// SecondRangeLabel gives, so numbers and prefix letters must keep these forms.
constexpr std::string_view kDcVoltRanges[] = {"AUTO", "0.1 V", "1 V", "10 V", "100 V", "1000 V"};
constexpr std::string_view kDcCurrentRanges[] = {"1 A", "3 A", "10 A"};
constexpr std::string_view kResistanceRanges[] = {"AUTO",     "100 OHM", "1K OHM",  "10K OHM",
                                                  "100K OHM", "1M OHM",  "10M OHM", "100M OHM"};
constexpr std::string_view kAcVoltRanges[] = {"AUTO", "0.1 V", "1 V", "10 V", "100 V", "750 V"};
constexpr std::string_view kAcCurrentRanges[] = {"AUTO", "1 A", "3 A", "10 A"};
constexpr std::string_view kFrequencyRanges[] = {"AUTO", "0.1 VAC", "1 VAC", "10 VAC", "100 VAC", "750 VAC"};
constexpr std::string_view kCurrentFrequencyRanges[] = {"AUTO", "1 AAC", "3 AAC", "10 AAC"};
constexpr std::string_view kCapacitanceRanges[] = {"AUTO",   "1n F",   "10n F", "100n F", "1u F",
                                                   "10u F",  "100u F", "1m F",  "10m F"};
constexpr std::string_view kUnits[] = {"C", "F", "K"};

// Resolution entries are sent to the meter as written and compared with its reply: by value for
// the numeric lists, by exact text for types and sensors.
constexpr std::string_view kIntegrationTimes[] = {"0.001", "0.006", "0.02", "0.06", "0.2",
                                                  "0.6",   "1",     "2",    "10",   "100"};
constexpr std::string_view kFilters[] = {"3", "20", "200"};
// The meter's own order: "B" first, "USER" before "SPRTD" and "NTCT".
constexpr std::string_view kTypes[] = {"B", "K", "J", "R", "S", "T", "E", "N"};
constexpr std::string_view kSensors[] = {"PT100", "D100", "F100", "PT385", "PT3916", "USER", "SPRTD", "NTCT"};
constexpr std::string_view kGateTimes[] = {"0.01", "0.1", "1"};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool IsTemperature(std::string_view display) { return display == "TCOUPL" || display == "TEMP"; }

// TEMP with TCOUPL, either way round, shares the unit of the main function:
// the second display then has no range or unit of its own.
bool IsTemperaturePair(std::string_view mainFunctionText, std::string_view secondDisplay) {
    const auto allowed = AllowedSecondFunctions(mainFunctionText);
    if (!allowed) return false;
    // A main text containing "TCOUPL" counts as thermocouple even if it also contains "TEMP". Only
    // a main function that has a second display at all can form a pair.
    const bool mainThermocouple = Contains(mainFunctionText, "TCOUPL");
    const bool mainTemperature = !mainThermocouple && Contains(mainFunctionText, "TEMP");
    return (mainThermocouple && secondDisplay == "TEMP") || (mainTemperature && secondDisplay == "TCOUPL");
}

void Fill(ChoiceBox& box, Names entries) {
    box.clear();
    for (std::string_view e : entries) box.add(std::string(e));
}

// Empties the three boxes and shows the range box with its label.
void ResetBoxes(SettingsForm& form) {
    form.secondFunction.clear();
    form.secondRange.clear();
    form.secondResolution.clear();
    form.secondRange.visible = true;
    form.secondRangeLabel.visible = true;
}

void DisableAll(SettingsForm& form) {
    form.secondFunction.enabled = false;
    form.secondRange.enabled = false;
    form.secondResolution.enabled = false;
}

void ApplyTemperaturePairRule(SettingsForm& form, std::string_view mainFunctionText, std::string_view display) {
    if (!IsTemperaturePair(mainFunctionText, display)) return;
    form.secondRange.visible = false;
    form.secondRangeLabel.visible = false;
}

// Each search resumes past the text just inserted, so a replacement that contains the searched
// text is not replaced again. Example: ("1K ", "K", "000") gives "1000 ".
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The top AC-voltage range is offered as 750 V; the meter reports it as 1000.
bool IsVoltageRanged(std::string_view display) { return display == "ACV" || display == "FREQ" || display == "PERIOD"; }

// Index of the first entry whose TextToNumber value equals number exactly, or -1. Example: 10
// against kDcVoltRanges gives 3, "10 V".
int FirstWithNumber(Names entries, double number) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (TextToNumber(entries[i]) == number) return static_cast<int>(i);
    return -1;
}

// -1 when no entry contains part. An empty part, such as the reply of a meter that does not
// answer, matches index 0.
int FirstContaining(Names entries, std::string_view part) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (Contains(entries[i], part)) return static_cast<int>(i);
    return -1;
}

// Selects an entry, or the first when there is no match.
void SelectOrFirst(ChoiceBox& box, int index) { box.select(index >= 0 ? index : 0); }

// Fills the range box and selects the meter's present range, read in two steps: the auto query,
// then the range query for a manual range. A list with no matching entry falls back to its first
// entry.
void LoadRange(SettingsForm& form, const SecondFunctionName& second, const MeterQuery& query) {
    const Names entries = SecondRangeEntries(second.display);
    Fill(form.secondRange, entries);
    if (IsTemperature(second.display)) {
        form.secondRangeLabel.text = "UNIT";
        // The unit reply, such as "F", is looked for inside the unit entries.
        SelectOrFirst(form.secondRange, FirstContaining(entries, query("UNIT?\n")));
        return;
    }
    form.secondRangeLabel.text = "RANGE";
    const std::string command(second.command);
    const std::string autoReply = query(command + ":range:auto?\n");
    // Resistance and capacitance are matched by label text; every other range by number. Example:
    // a manual reply of 1000 on RES gives the label "1K" and selects "1K OHM".
    const bool labelled = second.display == "RES" || second.display == "FRES" || second.display == "CAP";
    std::optional<std::string> label;
    double number = 0;  // "AUTO" counts as 0
    // A reply containing "0" means a manual range, read next. One containing "1" but no "0" means
    // auto. Any other reply leaves no label and a number of 0.
    if (Contains(autoReply, "0")) {
        number = TextToNumber(query(command + ":range?\n"));
        if (labelled) label = SecondRangeLabel(number);
    } else if (Contains(autoReply, "1")) {
        label = "AUTO";
    }
    if (labelled) {
        SelectOrFirst(form.secondRange, label ? FirstContaining(entries, *label) : -1);
        return;
    }
    // An AC-voltage, frequency or period range of 1000 becomes 750, so it selects the "750 V" or
    // "750 VAC" entry.
    if (IsVoltageRanged(second.display) && number >= 750) number = 750;
    SelectOrFirst(form.secondRange, FirstWithNumber(entries, number));
}

// The gate-time query replaces ":VOLT" or ":CURR" in the command with ":", so "PER:CURR" gives
// "PER:APERture?". The filter, sensor and type queries ignore the command; None gives an empty
// text.
std::string ResolutionQuery(SecondResolutionKind kind, std::string_view command) {
    switch (kind) {
    case SecondResolutionKind::IntegrationTime: return std::string(command) + ":nplc?\n";
    case SecondResolutionKind::Filter: return "DETector:BANDwidth?\n";
    case SecondResolutionKind::Sensor: return "TEMP:RTD:TYPE?\n";
    case SecondResolutionKind::Type: return "TCO:TYPE?\n";
    case SecondResolutionKind::GateTime:
        return ReplaceAll(ReplaceAll(std::string(command), ":VOLT", ":"), ":CURR", ":") + "APERture?\n";
    case SecondResolutionKind::None: break;
    }
    return {};
}

// Labels and fills the resolution box, then selects the entry matching the meter's reply, or the
// first entry when none matches.
void LoadResolution(SettingsForm& form, SecondResolutionKind kind, std::string_view command, const MeterQuery& query) {
    form.secondResolutionLabel.text = std::string(SecondResolutionLabel(kind));
    const Names entries = SecondResolutionEntries(kind);
    Fill(form.secondResolution, entries);
    const std::string reply = query(ResolutionQuery(kind, command));
    int match = -1;
    // Types and sensors must equal an entry exactly, as "K" does. The other kinds compare by
    // TextToNumber value, so a reply of "1.0" still selects "1".
    if (kind == SecondResolutionKind::Type || kind == SecondResolutionKind::Sensor) {
        for (std::size_t i = 0; i < entries.size() && match < 0; ++i)
            if (entries[i] == reply) match = static_cast<int>(i);
    } else {
        match = FirstWithNumber(entries, TextToNumber(reply));
    }
    SelectOrFirst(form.secondResolution, match);
}

} // namespace

std::span<const SecondFunctionName> SecondFunctions() { return kFunctions; }

// A copy of the first row with that display name. nullopt for any other text, including an empty
// selection.
std::optional<SecondFunctionName> SecondFunctionByDisplay(std::string_view display) {
    for (const auto& f : kFunctions)
        if (f.display == display) return f;
    return std::nullopt;
}

// The first key found anywhere in the text wins, so the order of kMainKeys settles texts that
// contain several keys.
std::optional<Names> AllowedSecondFunctions(std::string_view mainFunctionText) {
    for (const auto& k : kMainKeys)
        if (Contains(mainFunctionText, k.key)) return k.allowed;
    return std::nullopt;
}

Names SecondRangeEntries(std::string_view display) {
    if (display == "DCV") return kDcVoltRanges;
    if (display == "DCI") return kDcCurrentRanges;
    if (display == "RES" || display == "FRES") return kResistanceRanges;
    if (display == "ACV") return kAcVoltRanges;
    if (display == "ACI") return kAcCurrentRanges;
    if (display == "FREQ" || display == "PERIOD") return kFrequencyRanges;
    if (display == "CURR FREQ" || display == "CURR PERIOD") return kCurrentFrequencyRanges;
    if (display == "CAP") return kCapacitanceRanges;
    if (IsTemperature(display)) return kUnits;
    return {};
}

// The order of the tests matters. "CAP" comes first, and "FREQ"/"PER" come before "AC", so
// "FREQ:CURR" gets a gate time while "CURR:AC" and "VOLT:AC" get a filter. Commands matching no
// test, such as "VOLT", "RES" or "NONE", get an integration time.
SecondResolutionKind SecondResolutionKindOf(std::string_view command) {
    if (Contains(command, "CAP")) return SecondResolutionKind::None;
    if (Contains(command, "FREQ") || Contains(command, "PER")) return SecondResolutionKind::GateTime;
    if (Contains(command, "AC")) return SecondResolutionKind::Filter;
    if (Contains(command, "TEMP")) return SecondResolutionKind::Sensor;
    if (Contains(command, "TCO")) return SecondResolutionKind::Type;
    return SecondResolutionKind::IntegrationTime;
}

std::string_view SecondResolutionLabel(SecondResolutionKind kind) {
    switch (kind) {
    case SecondResolutionKind::IntegrationTime: return "NPLC";
    case SecondResolutionKind::Filter: return "BandWith (HZ)";
    case SecondResolutionKind::Type: return "TYPE";
    case SecondResolutionKind::Sensor: return "SENSOR";
    case SecondResolutionKind::GateTime: return "GATE TIME (s)";
    case SecondResolutionKind::None: break;
    }
    return {};
}

Names SecondResolutionEntries(SecondResolutionKind kind) {
    switch (kind) {
    case SecondResolutionKind::IntegrationTime: return kIntegrationTimes;
    case SecondResolutionKind::Filter: return kFilters;
    case SecondResolutionKind::Type: return kTypes;
    case SecondResolutionKind::Sensor: return kSensors;
    case SecondResolutionKind::GateTime: return kGateTimes;
    case SecondResolutionKind::None: break;
    }
    return {};
}

// Unit words are dropped first, so "100M OHM" becomes "100M " and then "100000000 ". The
// capacitance forms replace the prefix together with " F": "10n F" becomes "10E-9".
std::string SecondRangeParameter(std::string entry) {
    for (std::string_view unit : {"VAC", "AAC", "OHM"}) entry = ReplaceAll(std::move(entry), unit, "");
    // The prefix letter never stands first: "1K", not "K1".
    auto after = [&](char c) { return entry.size() > 1 && entry.find(c, 1) != std::string::npos; };
    if (after('M')) return ReplaceAll(std::move(entry), "M", "000000");
    if (after('K')) return ReplaceAll(std::move(entry), "K", "000");
    if (after('m')) return ReplaceAll(std::move(entry), "m F", "E-3");
    if (after('u')) return ReplaceAll(std::move(entry), "u F", "E-6");
    if (after('n')) return ReplaceAll(std::move(entry), "n F", "E-9");
    return entry;
}

// Scales the value to the largest prefix that keeps it at least 1 and writes the whole part with a
// suffix. "K" has no space, so "1K" matches "1K OHM" only; the others end in a space, so "100 "
// does not match "100K OHM". Examples: 1e-8 gives "10n ", and 0.5 gives "500m ".
std::optional<std::string> SecondRangeLabel(double value) {
    const double v = value;
    double scaled = v;
    const char* suffix = " ";
    if (v >= 1000000) { scaled = v / 1000000; suffix = "M "; }
    else if (v >= 1000) { scaled = v / 1000; suffix = "K"; }
    else if (v < 0.000001) { scaled = v * 1e9; suffix = "n "; }
    else if (v < 0.001) { scaled = v * 1e6; suffix = "u "; }
    else if (v < 1) { scaled = v * 1000; suffix = "m "; }
    // A product a hair below a whole number (999.9999999999999) still names
    // that number; a garbage reply too large for a number text names nothing.
    const double whole = std::trunc(scaled * (1 + 1e-12));
    if (!std::isfinite(whole) || whole > INT_MAX || whole < INT_MIN) return std::nullopt;
    return std::to_string(static_cast<int>(whole)) + suffix;
}

void RefillSecondFunctions(SettingsForm& form, std::string_view mainFunctionText) {
    // ResetBoxes also shows the range box and its label again, undoing the hiding done for a
    // temperature pair.
    ResetBoxes(form);
    const auto allowed = AllowedSecondFunctions(mainFunctionText);
    if (!allowed) {
        DisableAll(form);
        return;
    }
    form.secondFunction.enabled = true;
    Fill(form.secondFunction, *allowed);
    form.secondFunction.select(form.secondFunction.count() - 1);  // "NONE"
    form.secondRange.enabled = false;
    form.secondResolution.enabled = false;
}

void SecondFunctionSelected(SettingsForm& form, std::string_view mainFunctionText) {
    // Entries come only from the tables, and nothing is read from the meter. The range box is
    // shown again first so that one hidden for an earlier temperature pair does not stay hidden.
    form.secondRange.clear();
    form.secondResolution.clear();
    form.secondRange.visible = true;
    form.secondRangeLabel.visible = true;
    const auto second = SecondFunctionByDisplay(form.secondFunction.selectedText());
    if (!second || second->display == kNone) {
        form.secondRange.enabled = false;
        form.secondResolution.enabled = false;
        return;
    }
    Fill(form.secondRange, SecondRangeEntries(second->display));
    form.secondRange.select(0);
    form.secondRange.enabled = true;
    form.secondRangeLabel.text = IsTemperature(second->display) ? "UNIT" : "RANGE";
    const SecondResolutionKind kind = SecondResolutionKindOf(second->command);
    // Capacitance stops here with an empty, disabled resolution box, before the temperature-pair
    // rule.
    if (kind == SecondResolutionKind::None) {
        form.secondResolution.enabled = false;
        return;
    }
    ApplyTemperaturePairRule(form, mainFunctionText, second->display);
    form.secondResolutionLabel.text = std::string(SecondResolutionLabel(kind));
    Fill(form.secondResolution, SecondResolutionEntries(kind));
    form.secondResolution.select(0);
    form.secondResolution.enabled = true;
}

// The reply is mapped to a display name, which is selected only if the main function allows it.
// Range and resolution are then read for whatever the box ends up showing.
void LoadSecondDisplay(SettingsForm& form, std::string_view mainFunctionText, const MeterQuery& query) {
    ResetBoxes(form);
    const auto allowed = AllowedSecondFunctions(mainFunctionText);
    if (!allowed) {
        DisableAll(form);
        return;
    }
    form.secondFunction.enabled = true;
    const std::string reply = WithoutQuotesAndLineFeeds(query("func2?\n"));
    // Starts from the "NONE" row. Every row whose reply matches overwrites the result, so with two
    // equal replies the later row wins.
    SecondFunctionName second = kFunctions[std::size(kFunctions) - 1];
    for (const auto& f : kFunctions)
        if (f.reply == reply) second = f;

    Fill(form.secondFunction, *allowed);
    const int shown = form.secondFunction.find(std::string(second.display));
    form.secondFunction.select(shown >= 0 ? shown : form.secondFunction.count() - 1);
    // Every allowed name is a display name in kFunctions, so this lookup always finds a row.
    // Reading it back turns a function the main function does not allow into "NONE".
    second = *SecondFunctionByDisplay(form.secondFunction.selectedText());
    ApplyTemperaturePairRule(form, mainFunctionText, second.display);

    if (second.display == kNone) {
        form.secondRange.enabled = false;
        form.secondResolution.enabled = false;
        return;
    }
    form.secondRange.enabled = true;
    form.secondResolution.enabled = true;
    LoadRange(form, second, query);

    const SecondResolutionKind kind = SecondResolutionKindOf(second.command);
    if (kind == SecondResolutionKind::None) {
        form.secondResolution.enabled = false;
        return;
    }
    LoadResolution(form, kind, second.command, query);
}

// "Function2" is sent first, even for "NONE". An empty or unknown selection is sent as "NONE" and
// ends there. Example: "1K OHM" on RES sends "RES:range 1000 " and then ":nplc" with the chosen
// resolution.
void ApplySecondDisplay(const SettingsForm& form, std::string_view mainFunctionText, const MeterQuery& query) {
    const std::string chosen = form.secondFunction.selectedText();
    const SecondFunctionName second = SecondFunctionByDisplay(chosen.empty() ? kNone : chosen)
                                          .value_or(kFunctions[std::size(kFunctions) - 1]);
    const std::string command(second.command);
    query("Function2 \"" + command + "\"\n");
    if (second.display == kNone) return;

    const std::string range = form.secondRange.selectedText();
    // In a temperature pair the second display has neither a range nor a unit of its own, so
    // nothing is sent for the range box.
    if (!range.empty() && !IsTemperaturePair(mainFunctionText, second.display)) {
        if (IsTemperature(second.display)) query("UNIT " + range + "\n");
        else if (Contains(range, "AUTO")) query(command + ":range:auto ON\n");
        else query(command + ":range " + SecondRangeParameter(range) + "\n");
    }
    // Capacitance has no resolution to send.
    if (second.display == "CAP") return;

    const std::string resolution = form.secondResolution.selectedText();
    if (resolution.empty()) return;
    const std::string_view display = second.display;
    // The display name picks the resolution command. For gate time, ":VOLT" and ":CURR" are
    // removed outright, so "FREQ:VOLT" sends "FREQ:aper", whereas the query form keeps a colon.
    if (Contains(display, "TCO")) query("TCO:TYPE " + resolution + "\n");
    else if (Contains(display, "TEMP")) query("TEMP:RTD:TYPE " + resolution + "\n");
    else if (Contains(display, "AC")) query("DETector:BANDwidth " + resolution + "\n");
    else if (Contains(display, "FREQ") || Contains(display, "PER"))
        query(ReplaceAll(ReplaceAll(command, ":VOLT", ""), ":CURR", "") + ":aper " + resolution + "\n");
    else query(command + ":nplc " + resolution + "\n");
}

} // namespace desk::settings
