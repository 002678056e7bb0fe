/*
 * Maps a main-function row to a resolution kind and, per kind and model class, gives the box
 * label, the box entries and the command values behind them. Entries and values are parallel
 * lists: the value at an entry's index is the one used for that entry, so each pair must keep the
 * same order and length. RV-7310 entries are fixed texts; other models' entries go through GetText
 * on each call.
 */
#include "desk/settings/ResolutionChoices.h"

#include "desk/app/LanguageText.h"

namespace desk::settings {

namespace {

constexpr std::string_view kIntegrationTimes[] = {"0.001", "0.006", "0.02", "0.06", "0.2",
                                                  "0.6",   "1",     "2",    "10",   "100"};
// Two entries share each value; a read-back selects the first of them.
constexpr std::string_view kDigits[] = {"0.02", "0.1", "0.1", "1", "1", "10"};
// The KOVA values for the same six digit entries. Here indices 3 and 4 ("Slow 5 Digits" and "Fast
// 6 Digits") share 10.
constexpr std::string_view kKovaDigits[] = {"0.02", "1", "0.2", "10", "10", "100"};
constexpr std::string_view kBandwidths[] = {"3", "20", "200"};
constexpr std::string_view kGateTimes[] = {"0.01", "0.1", "1"};
constexpr std::string_view kUnitLetters[] = {"C", "F", "K"};

// Pairs a language-file id with its English text; both are handed to GetText.
struct TextWithId {
    std::string_view id;
    std::string_view english;
};

constexpr TextWithId kDigitTexts[] = {{"99", "Fast 4 Digits"},  {"100", "Slow 4 Digits"}, {"101", "Fast 5 Digits"},
                                      {"102", "Slow 5 Digits"}, {"103", "Fast 6 Digits"}, {"104", "Slow 6 Digits"}};
constexpr TextWithId kFilterTexts[] = {{"96", "Slow"}, {"97", "Medium"}, {"98", "Fast"}};
constexpr TextWithId kUnitTexts[] = {{"105", "\u00B0 C"}, {"106", "\u00B0 F"}, {"107", "K"}};

// Calls GetText for every entry on every call; nothing is cached.
std::vector<std::string> LookedUp(std::span<const TextWithId> texts) {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(GetText(t.id, t.english));
    return out;
}

// Copies untranslated texts into owned strings. Used for the RV-7310 entries and for gate times on
// every model.
std::vector<std::string> Fixed(std::initializer_list<std::string_view> texts) {
    return {texts.begin(), texts.end()};
}

} // namespace

// Any row not listed, including an unknown one, gets None, which leaves the resolution box empty.
ResolutionKind ResolutionKindOf(int functionRow) {
    switch (functionRow) {
    case row::DcVolts:
    case row::DcCurrent:
    case row::Res2W:
    case row::Res4W:
    case row::DcRatio:
        return ResolutionKind::Digits;
    case row::AcVolts:
    case row::AcCurrent:
        return ResolutionKind::Filter;
    case row::Temperature:
    case row::Thermocouple:
        return ResolutionKind::Unit;
    case row::Frequency:
    case row::Period:
        return ResolutionKind::GateTime;
    default:  // continuity, diode, capacitance
        return ResolutionKind::None;
    }
}

std::string ResolutionLabel(ResolutionKind kind) {
    switch (kind) {
    case ResolutionKind::Digits: return GetText("90", "Resolution");
    case ResolutionKind::Filter: return GetText("91", "Filter");
    case ResolutionKind::Unit: return GetText("92", "Unit");
    case ResolutionKind::GateTime: return GetText("88", "Aperture");
    case ResolutionKind::None: break;
    }
    return {};
}

// GateTime entries are the same for every model. For the other kinds the RV-7310 gets fixed texts
// and other models translated ones, sized like the value lists: 10 or 6 digit entries, then 3
// each. Example: Filter on an RV-7310, index 1 is "20 HZ" and Bandwidths()[1] is "20".
std::vector<std::string> ResolutionEntries(ResolutionKind kind, ModelClass model) {
    const bool rv7310 = model == ModelClass::Rv7310;
    switch (kind) {
    case ResolutionKind::Digits:
        return rv7310 ? Fixed({"0.001 PLC", "0.006 PLC", "0.02 PLC", "0.06 PLC", "0.2 PLC", "0.6 PLC", "1 PLC",
                               "2 PLC", "10 PLC", "100 PLC"})
                      : LookedUp(kDigitTexts);
    case ResolutionKind::Filter:
        return rv7310 ? Fixed({"3 HZ", "20 HZ", "200 HZ"}) : LookedUp(kFilterTexts);
    case ResolutionKind::Unit:
        return rv7310 ? Fixed({"C", "F", "K"}) : LookedUp(kUnitTexts);
    case ResolutionKind::GateTime:
        return Fixed({"0.01 Sec", "0.1 Sec", "1 Sec"});
    case ResolutionKind::None:
        break;
    }
    return {};
}

std::span<const std::string_view> IntegrationTimes() { return kIntegrationTimes; }
std::span<const std::string_view> DigitsValues(bool kova) {
    return kova ? std::span<const std::string_view>(kKovaDigits) : std::span<const std::string_view>(kDigits);
}
std::span<const std::string_view> Bandwidths() { return kBandwidths; }
std::span<const std::string_view> GateTimes() { return kGateTimes; }
std::span<const std::string_view> UnitLetters() { return kUnitLetters; }

// Mirrors ResolutionEntries. The digits kind uses power-line cycles on an RV-7310 and otherwise
// the digit values, the KOVA set when kova is true. Filter, Unit and GateTime ignore the model.
std::span<const std::string_view> ResolutionValues(ResolutionKind kind, ModelClass model, bool kova) {
    switch (kind) {
    case ResolutionKind::Digits: return model == ModelClass::Rv7310 ? IntegrationTimes() : DigitsValues(kova);
    case ResolutionKind::Filter: return Bandwidths();
    case ResolutionKind::Unit: return UnitLetters();
    case ResolutionKind::GateTime: return GateTimes();
    case ResolutionKind::None: break;
    }
    return {};
}

// substr clamps to the text's length, so a short or empty identity compares unequal instead of
// throwing.
bool IsKovaIdentity(std::string_view identity) { return identity.substr(0, 4) == "KOVA"; }

} // namespace desk::settings
