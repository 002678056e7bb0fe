#pragma once
// The vertical scale, offset and position of each trend trace, and the
// division and offset boxes and trace markers the user sets them with.
#include <array>
#include <string>
#include <string_view>

namespace desk::panel {

// The value of a division label: the number with "m" read as 1e-3, " u" as
// 1e-6 and " n" as 1e-9 ("500m" is 0.5, "2 u" is 2e-6).
double DivisionLabelValue(std::string_view label);

// The check SET makes of the offset text: digits and '-' pass, at most one
// '.' and one 'E'/'e'; anything else fails. The whole text is examined.
bool OffsetTextIsWellFormed(std::string_view text);

class TraceSettings {
public:
    static constexpr int kTraces = 8;
    // Trace markers sit beside the graph at the height of their trace's
    // centre line, in pixels from the graph's top; they move 33 pixels per
    // division step and stay within four steps of the graph's centre line.
    static constexpr int kMarkerHome = 169;
    static constexpr int kMarkerStep = 33;
    static constexpr int kMarkerHighest = kMarkerHome - 4 * kMarkerStep;
    static constexpr int kMarkerLowest = kMarkerHome + 4 * kMarkerStep;

    TraceSettings();

    int selectedTrace() const { return selected_; }
    int currentDivision() const { return currentDivision_; }
    const std::string& divisionBox() const { return divisionBox_; }
    const std::string& offsetBox() const { return offsetBox_; }
    // What the user typed into the offset box.
    void setOffsetBox(std::string text) { offsetBox_ = std::move(text); }

    int divisionRow(int trace) const { return division_[index(trace)]; }
    double divisionValue(int trace) const { return divisionValue_[index(trace)]; }
    int shift(int trace) const { return shift_[index(trace)]; }
    double offset(int trace) const { return offset_[index(trace)]; }
    int markerPosition(int trace) const { return marker_[index(trace)]; }

    // Makes a trace the one the boxes apply to and shows its division and its
    // typed offset (the offset less its shift).
    void selectTrace(int trace);
    // Coarser (Up) or finer (Dn) scale for the selected trace; no change at
    // the ends of the division table.
    void divisionUp() { stepDivision(-1); }
    void divisionDown() { stepDivision(+1); }
    // Moves the selected trace one division up or down.
    void traceUp() { stepTrace(-1); }
    void traceDown() { stepTrace(+1); }
    // SET: applies the number the offset box starts with, rewritten into the
    // box. Returns false when the text failed the check; the offset is
    // applied all the same.
    bool applyOffset();
    // Enter in the offset box: as SET, but the offset is the number alone,
    // without the trace's shift.
    void applyOffsetWithoutShift();

    // The single-device chart draws whichever meter is shown with trace 0's
    // (or 4's) scale: copies offset and division of one trace to another.
    void copyScale(int from, int to);

private:
    static std::size_t index(int trace) {
        return static_cast<std::size_t>(trace < 0 ? 0 : trace >= kTraces ? kTraces - 1 : trace);
    }
    void applyDivisionText();
    void stepDivision(int step);
    void stepTrace(int step);
    double typedOffset() const;

    int selected_ = 0;
    int currentDivision_;
    std::string divisionBox_;
    std::string offsetBox_ = "0";
    std::array<int, kTraces> division_{};
    std::array<std::string, kTraces> divisionText_;
    std::array<double, kTraces> divisionValue_{};
    std::array<int, kTraces> shift_{};
    std::array<double, kTraces> offset_{};
    std::array<int, kTraces> marker_{};
};

} // namespace desk::panel
