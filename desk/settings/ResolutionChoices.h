#pragma once
// The resolution box of the Setting Device dialog: its label and entries per
// function and model class, and the command value behind each entry index.
#include "desk/settings/SettingsTable.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desk::settings {

enum class ResolutionKind {
    Digits,     // integration time: digits on an RV-7320, power-line cycles on an RV-7310
    Filter,     // AC filter bandwidth
    Unit,       // temperature unit
    GateTime,   // frequency and period
    None,       // continuity, diode, and capacitance
};

ResolutionKind ResolutionKindOf(int functionRow);

// The label of the resolution box (looked up in the language file where it
// has a text id); empty for ResolutionKind::None.
std::string ResolutionLabel(ResolutionKind kind);

// The entries of the resolution box, texts with an id looked up each call;
// empty for ResolutionKind::None.
std::vector<std::string> ResolutionEntries(ResolutionKind kind, ModelClass model);

// Values behind the entries, by entry index.
std::span<const std::string_view> IntegrationTimes();      // RV-7310, power-line cycles
std::span<const std::string_view> DigitsValues(bool kova);  // RV-7320 "Fast 4 Digits" ... "Slow 6 Digits"
std::span<const std::string_view> Bandwidths();            // hertz
std::span<const std::string_view> GateTimes();             // seconds
std::span<const std::string_view> UnitLetters();           // "C", "F", "K"

// The values of a kind's entries for a meter, in entry order.
std::span<const std::string_view> ResolutionValues(ResolutionKind kind, ModelClass model, bool kova);

// An RV-7320 whose identity begins with "KOVA" runs other integration times.
bool IsKovaIdentity(std::string_view identity);

} // namespace desk::settings
