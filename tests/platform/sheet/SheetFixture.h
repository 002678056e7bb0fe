/*
 * Lays out a worksheet as a finished logging run and builds a two-series line chart over it.
 * FillLoggingSheet must run first: it writes the readings and creates the names DmmCount,
 * DmmPoints and the three axis names. BuildLoggingChart's series values refer to those axis names.
 * Each axis name picks between the last DmmPoints rows and all DmmCount rows, depending on
 * DmmisStripChart. The chart is then either placed on the Data sheet at E10 or moved to a chart
 * sheet of its own.
 */
#pragma once
// A logging workbook as the logging server leaves it: readings with times in
// columns A–C, the counts in F, the strip-chart names, a chart with a second
// series on the secondary axis and two scroll bars.
#include "platform/sheet/Application.h"

namespace sheet_test {

inline void FillLoggingSheet(sheet::Worksheet& ws, int readings, int window) {
    using namespace sheet;
    ws.SetName("Data");
    ws.Cells(1, 1).SetValue("Time");
    ws.Cells(1, 2).SetValue("DCV");
    ws.Cells(1, 3).SetValue("2ND");
    for (int i = 0; i < readings; ++i) {
        const int row = i + 2;
        ws.Cells(row, 1).SetNumberFormat("hh:mm:ss.0");
        // Reading i is stamped 13:00:00 plus i tenths of a second, so 50 readings run from
        // 13:00:00.0 to 13:00:04.9.
        ws.Cells(row, 1).SetValue(Variant::Date(DateSerial(2024, 5, 17, 13, 0, i * 0.1)));
        ws.Cells(row, 2).SetValue(static_cast<double>(i % 10));       // a saw tooth 0..9
        ws.Cells(row, 3).SetValue(1000.0 + 100.0 * (i % 5));          // 1000..1400
    }
    ws.Cells(1, 6).SetValue("Logging run");
    // F4 and F6 both start at the reading count; only F6 is named DmmCount, and F8, the window, is
    // DmmPoints.
    ws.Cells(4, 6).SetValue(static_cast<double>(readings));
    ws.Cells(6, 6).SetValue(static_cast<double>(readings));
    ws.Cells(8, 6).SetValue(static_cast<double>(window));
    ws.Range("F6").SetName("Data!DmmCount");
    ws.Range("A1").SetName("Data!DmmDataRef");
    ws.Range("F8").SetName("Data!DmmPoints");
    // Windowed Y: from A2, go down DmmCount−DmmPoints rows and one column right, DmmPoints rows
    // tall; with 50 and 20 that is B32:B51.
    const std::string wy = "OFFSET(Data!R2C1,Data!DmmCount-Data!DmmPoints,1,Data!DmmPoints,1)";
    // Full Y: every reading in column B, from B2 down DmmCount rows.
    const std::string fy = "OFFSET(Data!R2C1,0,1,Data!DmmCount,1)";
    const std::string wy2 = "OFFSET(Data!R2C3,Data!DmmCount-Data!DmmPoints,0,Data!DmmPoints,1)";
    const std::string fy2 = "OFFSET(Data!R2C3,0,0,Data!DmmCount,1)";
    const std::string wx = "OFFSET(Data!R2C1,Data!DmmCount-Data!DmmPoints,0,Data!DmmPoints,1)";
    const std::string fx = "OFFSET(Data!R2C1,0,0,Data!DmmCount,1)";
    ws.Names().Add("Data!Dmmy2Axis", "=IF(Data!DmmisStripChart," + wy2 + "," + fy2 + ")");
    ws.Names().Add("Data!DmmyAxis", "=IF(Data!DmmisStripChart," + wy + "," + fy + ")");
    ws.Names().Add("Data!DmmxAxis", "=IF(Data!DmmisStripChart," + wx + "," + fx + ")");
    // True when the window fits in the readings (20 ≤ 50 here), which makes the three axis names
    // above take their windowed branch.
    ws.Names().Add("Data!DmmisStripChart", "=Data!DmmPoints<=Data!DmmCount");
    ws.Shapes().AddFormControl(xlScrollBar, 300, 20, 150, 16);
    ws.Shapes().AddFormControl(xlScrollBar, 300, 50, 150, 16);
}

// The chart steps of the logging server (modern variant), placed on the sheet.
inline sheet::Chart& BuildLoggingChart(sheet::Worksheet& ws, bool inSheet) {
    using namespace sheet;
    // The chart is added to the workbook's chart collection and only placed by Location at the
    // end.
    Chart& chart = ws.Parent().Charts().Add();
    chart.SetChartType(xlLineMarkers);
    chart.SetSourceData(ws.Range("A1"));
    // The series takes its name from B1 ("DCV") and its values from the named Y range, not from
    // the A1 source data.
    chart.SeriesCollection(1).SetName("=Data!R1C2");
    chart.SeriesCollection(1).SetValues("=Data!DmmyAxis");
    chart.SetHasAxis(xlCategory, xlPrimary, true);
    chart.SetHasTitle(true);
    chart.SetHasAxis(xlValue, xlPrimary, true);
    chart.Axes(xlCategory).SetCategoryType(xlAutomatic);
    chart.Axes(xlCategory).SetTickLabelPosition(xlTickLabelPositionLow);
    // The title is the text of F1, "Logging run".
    chart.ChartTitle().SetText(ws.Cells(1, 6).Value().ToText());
    Series& s2 = chart.SeriesCollection(2);
    s2.SetName("=Data!R1C3");
    s2.SetValues("=Data!Dmmy2Axis");
    // The second series goes on the secondary value axis, which the saved chart shows on the
    // right, crossing at max.
    s2.SetAxisGroup(xlSecondary);
    s2.SetChartType(xlLineMarkers);
    if (inSheet) {
        chart.Location(xlLocationAsObject, "Data");
        // Every chart shape on the sheet is moved to the top of row 10 and the left of column E,
        // not only the one just placed.
        for (int i = 1; i <= ws.Shapes().Count(); ++i) {
            Shape& s = ws.Shapes().Item(i);
            if (s.Type() == msoChart) {
                s.SetTop(ws.Rows(10).Top());
                s.SetLeft(ws.Columns(5).Left());
            }
        }
    } else {
        // Otherwise the chart becomes its own sheet named DataChart1.
        chart.Location(xlLocationAsNewSheet, "DataChart1");
    }
    return chart;
}

}  // namespace sheet_test
