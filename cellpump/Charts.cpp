// The names a logging chart follows, the chart itself and the strip chart's
// scroll bars.
#include "cellpump/Logging.h"

#include "cellpump/Errors.h"
#include "cellpump/TextCase.h"

#include "platform/sheet/Application.h"

#include <algorithm>
#include <cmath>
#include <cctype>

namespace cellpump {

bool Logging::QuerySecondDisplay() {
    // A command that cannot be sent also leaves the second display counted as on. A reply counts
    // as off only when its capitals contain NONE, e.g. "none" gives false and "VOLT:DC" gives
    // true.
    if (!SendCommand("sens:func2?")) return true;
    const auto reply = ReadReply();
    // A failed read answers "Error", which holds no "NONE": the display counts as on.
    return Capitals(reply.value_or("Error")).find("NONE") == std::string::npos;
}

// Mode, placement and session go into the run state first, because DefineChartNames and BuildChart
// read them from there.
void Logging::AddChart(short chartMode, bool inSheet, ViSession session) {
    LoggingState& state = run();
    state.chartMode = chartMode;
    state.inSheet = inSheet;
    state.workingSession = session;
    std::string identity;
    // If "*idn?" cannot be sent, identity stays empty; if the read fails, it becomes "Error". In
    // either case no model matches and the second display is off.
    if (SendCommand("*idn?")) identity = ReadReply().value_or("Error");
    const bool mayHaveSecond =
        identity.find("None Define") != std::string::npos || identity.find("RV-7310") != std::string::npos;
    // Only identities containing "None Define" or "RV-7310" are asked about a second display.
    // Because && short-circuits, every other model skips the query.
    state.secondDisplay = mayHaveSecond && QuerySecondDisplay();
    DefineChartNames();
}

void Logging::DefineChartNames() {
    LoggingState& state = run();
    const short chartMode = state.chartMode;
    // Only mode 1 and mode 2 (the mode with a strip window) define names; any other mode leaves
    // the workbook untouched.
    if (chartMode != 1 && chartMode != 2) return;

    // The error number and text are those of an unset object variable, so a caller sees the usual
    // automation error.
    if (!state.worksheet)
        sheet::Fail(static_cast<std::int32_t>(0x800A005B), "Object variable or With block variable not set");
    sheet::Worksheet& ws = *state.worksheet;
    // A sheet name that is not a plain word is quoted, so it cannot change
    // the formulas it is put into.
    const std::string s = ws.FormulaName();
    auto& names = ws.Names();
    // Mode 1 covers every reading: with DmmCount (cell F6) at 5, DmmyAxis is B2:B6.
    if (chartMode == 1) {
        ws.Range("F6").SetName(s + "!DmmCount");
        ws.Range("A1").SetName(s + "!DmmDataRef");
        if (state.secondDisplay)
            names.Add(s + "!Dmmy2Axis", "=OFFSET(" + s + "!R2C3,0,0," + s + "!DmmCount,1)");
        names.Add(s + "!DmmyAxis", "=OFFSET(" + s + "!R2C1,0,1," + s + "!DmmCount,1)");
        names.Add(s + "!DmmxAxis", "=OFFSET(" + s + "!R2C2,0,0," + s + "!DmmCount,1)");
        return;
    }
    ws.Range("F6").SetName(s + "!DmmCount");
    ws.Range("A1").SetName(s + "!DmmDataRef");
    ws.Range("F8").SetName(s + "!DmmPoints");
    const std::string count = s + "!DmmCount", points = s + "!DmmPoints";
    // The strip window holds the last DmmPoints readings: with DmmCount 100 and DmmPoints 20, wy
    // is OFFSET(R2C1,80,1,20,1), which is B82:B101.
    const std::string wy = "OFFSET(" + s + "!R2C1," + count + "-" + points + ",1," + points + ",1)";
    const std::string fy = "OFFSET(" + s + "!R2C1,0,1," + count + ",1)";
    const std::string wx = "OFFSET(" + s + "!R2C1," + count + "-" + points + ",0," + points + ",1)";
    const std::string fx = "OFFSET(" + s + "!R2C1,0,0," + count + ",1)";
    const std::string strip = s + "!DmmisStripChart";
    if (state.secondDisplay) {
        const std::string wy2 = "OFFSET(" + s + "!R2C3," + count + "-" + points + ",0," + points + ",1)";
        const std::string fy2 = "OFFSET(" + s + "!R2C3,0,0," + count + ",1)";
        names.Add(s + "!Dmmy2Axis", "=IF(" + strip + "," + wy2 + "," + fy2 + ")");
    }
    names.Add(s + "!DmmyAxis", "=IF(" + strip + "," + wy + "," + fy + ")");
    names.Add(s + "!DmmxAxis", "=IF(" + strip + "," + wx + "," + fx + ")");
    // DmmisStripChart is true once there are at least DmmPoints readings. With a count of 10 and
    // 20 points it is false, and the IFs fall back to the full ranges fy and fx.
    names.Add(strip, "=" + points + "<=" + count);
}

void Logging::BuildChart(bool modern) {
    LoggingState& state = run();
    try {
        if (!state.worksheet)
            sheet::Fail(static_cast<std::int32_t>(0x800A005B), "Object variable or With block variable not set");
        sheet::Worksheet& ws = *state.worksheet;
        const std::string s = ws.FormulaName();
        // The chart is added to the charts of the worksheet's parent, and a pointer to it is kept
        // in the run state.
        sheet::Chart& chart = ws.Parent().Charts().Add();
        state.chart = &chart;
        chart.SetChartType(sheet::xlLineMarkers);
        chart.SetSourceData(ws.Range("A1"));
        // The source block grows from A1 to the filled cells around it (the
        // second display's column among them): keep only the first series,
        // the second comes below when that display is on.
        if (chart.SeriesCollection().Count() == 0) chart.NewSeries();
        while (chart.SeriesCollection().Count() > 1) chart.SeriesCollection().Delete(chart.SeriesCollection().Count());
        // Each value is drawn at its own time: the time column over the rows
        // the values come from (a strip chart's window, or every reading).
        const std::string times = state.chartMode == 2 ? "=" + s + "!DmmxAxis"
                                                       : "=OFFSET(" + s + "!R2C1,0,0," + s + "!DmmCount,1)";
        // The first series takes its name from the header in B1 (R1C2) and its values from
        // DmmyAxis.
        sheet::Series& first = chart.SeriesCollection(1);
        first.SetName("=" + s + "!R1C2");
        first.SetValues("=" + s + "!DmmyAxis");
        first.SetXValues(times);
        chart.SetHasAxis(sheet::xlCategory, sheet::xlPrimary, true);
        // Only the modern path switches the title on explicitly; the title text below is set on
        // both paths.
        if (modern) chart.SetHasTitle(true);
        chart.SetHasAxis(sheet::xlValue, sheet::xlPrimary, true);
        chart.Axes(sheet::xlCategory).SetCategoryType(sheet::xlAutomatic);
        chart.Axes(sheet::xlCategory).SetTickLabelPosition(sheet::xlTickLabelPositionLow);
        // The title is what F1 shows (its date and time), not its serial.
        chart.ChartTitle().SetText(ws.Range("F1").Text());
        if (state.secondDisplay) {
            // The second series goes on the secondary axis, so its scale is set apart from the
            // first display's.
            if (chart.SeriesCollection().Count() < 2) chart.NewSeries();
            sheet::Series& second = chart.SeriesCollection(2);
            second.SetName("=" + s + "!R1C3");
            second.SetValues("=" + s + "!Dmmy2Axis");
            second.SetXValues(times);
            second.SetAxisGroup(sheet::xlSecondary);
            second.SetChartType(sheet::xlLineMarkers);
        }
        if (state.inSheet) {
            // When embedding with a second display, every chart shape on the sheet is moved to
            // A10's top and E1's left, not just the new chart.
            chart.Location(sheet::xlLocationAsObject, ws.Name());
            if (state.secondDisplay) {
                auto& shapes = ws.Shapes();
                for (int i = 1; i <= shapes.Count(); ++i) {
                    if (shapes.Item(i).Type() != sheet::msoChart) continue;
                    shapes.Item(i).SetTop(ws.Range("A10").Top());
                    shapes.Item(i).SetLeft(ws.Range("E1").Left());
                }
            }
        } else {
            // Otherwise the chart becomes a sheet of its own, named after the data sheet followed
            // by the chart's name.
            chart.Location(sheet::xlLocationAsNewSheet, ws.Name() + chart.Name());
        }
        ws.Select();
    } catch (const sheet::AutomationError& error) {
        // A chart that cannot be built ends the run: the running flag is cleared, the description
        // and number are shown, and StopLogging is called.
        state.running = false;
        tell("Create Chart Error:\r\n" + error.description() + "\r\n" + std::to_string(error.number()));
        StopLogging();
    }
}

void Logging::ConfigureScrollBars(int row) {
    LoggingState& state = run();
    try {
        sheet::Worksheet& ws = *state.worksheet;
        // Rows are capped at 30000, and the maximum is n - 2 except at row 2, where it is 1. For
        // example, row 102 gives 100 and row 40000 gives 29998.
        const int n = row > 29999 ? 30000 : row;
        const int m = n == 2 ? 1 : n - 2;
        auto& shapes = ws.Shapes();
        for (int i = 1; i <= shapes.Count(); ++i) {
            sheet::Shape& shape = shapes.Item(i);
            // Only shapes named "Scroll Bar 1" and "Scroll Bar 2" are touched. Bar 1 is linked to
            // the count in F6 and set to its maximum; bar 2 is linked to the points in F8 and
            // keeps F8's value rounded down.
            const bool count = shape.Name() == "Scroll Bar 1";
            if (!count && shape.Name() != "Scroll Bar 2") continue;
            auto& control = shape.ControlFormat();
            control.SetMax(m);
            control.SetValue(count ? m : std::floor(ws.Range("F8").Value().ToNumber()));
            control.SetMin(1);
            control.SetSmallChange(1);
            control.SetLargeChange(5);
            control.SetLinkedCell(count ? "$F$6" : "$F$8");
        }
    } catch (const sheet::AutomationError& error) {
        // Unlike a chart error, a scroll bar error is only reported, and logging goes on.
        tell("Scroll Bar Error:\r\n" + error.description());
    }
}

} // namespace cellpump
