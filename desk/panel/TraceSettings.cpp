/*
 * Holds the vertical scale state of eight trend traces: a division row with its label text and
 * value, a shift in whole divisions, the resulting offset, and the marker's pixel height. The
 * division and offset boxes show only the selected trace, and the offset box holds the typed part
 * of the offset. Every change recomputes offset = shift × division value + typed offset, so the
 * typed part stays put while the shift part follows the division. index() clamps any trace number
 * into 0–7.
 */
#include "desk/panel/TraceSettings.h"

#include "desk/app/MeasurementTables.h"
#include "desk/app/NumberText.h"

#include <cctype>

namespace desk::panel {

// Worked example: "500m" becomes "500E-3", which is 0.5, and "2 u" becomes "2E-6". A space not
// followed by u or n is copied through unchanged.
double DivisionLabelValue(std::string_view label) {
    std::string text;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == 'm') {
            text += "E-3";
        } else if (label[i] == ' ' && i + 1 < label.size() && (label[i + 1] == 'u' || label[i + 1] == 'n')) {
            text += label[i + 1] == 'u' ? "E-6" : "E-9";
            ++i;
        } else {
            text += label[i];
        }
    }
    return TextToNumber(text);
}

// Only counts characters and does not check their order: "1.5E3" and "1-2" pass, "1.2.3" fails at
// the second point, and "1x" fails at the x.
bool OffsetTextIsWellFormed(std::string_view text) {
    int points = 0, exponents = 0;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') continue;
        if (c == '.') ++points;
        else if (c == 'E' || c == 'e') ++exponents;
        else return false;
        if (points > 1 || exponents > 1) return false;
    }
    return true;
}

TraceSettings::TraceSettings() : currentDivision_(kDefaultDivisionRow) {
    const DivisionStep& step = DivisionTable[kDefaultDivisionRow];
    division_.fill(kDefaultDivisionRow);
    divisionText_.fill(std::string(step.label));
    // Every trace starts on the default row with shift 0 and offset 0, and its marker at home.
    divisionValue_.fill(DivisionLabelValue(step.label));
    marker_.fill(kMarkerHome);
    divisionBox_ = std::string(step.label);
}

double TraceSettings::typedOffset() const { return TextToNumber(offsetBox_); }

void TraceSettings::applyDivisionText() {
    // The value comes from the label in the box, not from the table row, so the stored value
    // follows whatever text the box holds.
    divisionText_[index(selected_)] = divisionBox_;
    divisionValue_[index(selected_)] = DivisionLabelValue(divisionBox_);
}

void TraceSettings::selectTrace(int trace) {
    selected_ = static_cast<int>(index(trace));
    const std::size_t t = index(selected_);
    currentDivision_ = division_[t];
    divisionBox_ = std::string(DivisionTable[currentDivision_].label);
    // Shows the offset minus its shift part: offset 1.5, shift 2 and division 0.5 give 0.5 in the
    // box.
    offsetBox_ = FormatTrimmed(offset_[t] - shift_[t] * divisionValue_[t]);
}

void TraceSettings::stepDivision(int step) {
    const int next = currentDivision_ + step;
    // Stepping past either end of the table changes nothing, not even the offset.
    if (next < 0 || next > kLastDivisionRow) return;
    currentDivision_ = next;
    // The typed offset is read before the division changes so that only the shift part rescales:
    // shift 2, typed 0.5 and a new division of 1 give 2.5.
    const double v = typedOffset();
    const std::size_t t = index(selected_);
    divisionBox_ = std::string(DivisionTable[currentDivision_].label);
    division_[t] = currentDivision_;
    applyDivisionText();
    offset_[t] = shift_[t] * divisionValue_[t] + v;
}

void TraceSettings::stepTrace(int step) {
    const double v = typedOffset();
    const std::size_t t = index(selected_);
    const int moved = marker_[t] + step * kMarkerStep;
    // The marker shows where the trace's centre line is: at its limit
    // neither moves, so the two never part.
    if (moved < kMarkerHighest || moved > kMarkerLowest) return;
    // The marker starts at 169 and may range over 37–301; one traceUp moves it to 136.
    marker_[t] = moved;
    applyDivisionText();
    // traceUp passes -1 here, so the shift and the marker move the same way.
    shift_[t] += step;
    offset_[t] = shift_[t] * divisionValue_[t] + v;
}

bool TraceSettings::applyOffset() {
    // The text is checked before it is read and rewritten; the offset is applied whatever the
    // check returns.
    const bool wellFormed = OffsetTextIsWellFormed(offsetBox_);
    applyDivisionText();
    const double v = typedOffset();
    offsetBox_ = FormatTrimmed(v);
    const std::size_t t = index(selected_);
    offset_[t] = shift_[t] * divisionValue_[t] + v;
    return wellFormed;
}

void TraceSettings::applyOffsetWithoutShift() {
    const double v = typedOffset();
    offsetBox_ = FormatTrimmed(v);
    // The shift itself is kept, so a later SET, trace step or division step adds it back.
    offset_[index(selected_)] = v;
}

void TraceSettings::copyScale(int from, int to) {
    // Shift, marker, division text and division value of the target are left unchanged.
    offset_[index(to)] = offset_[index(from)];
    division_[index(to)] = division_[index(from)];
}

} // namespace desk::panel
