#include "cellpump/host/DataSheet.h"

#include "platform/sheet/Application.h"

#include <utility>

namespace cellpump::host {
namespace {

void WriteHeadings(sheet::Worksheet& data, int points) {
    data.Range("A1").SetValue("Time");
    data.Range("B1").SetValue("Reading");
    data.Range("C1").SetValue("2nd Reading");
    data.Range("E1").SetValue("Start");
    data.Range("E3").SetValue("Stop");
    data.Range("E4").SetValue("Readings");
    data.Range("E6").SetValue("Window end");
    data.Range("E8").SetValue("Window");
    data.Range("F8").SetValue(static_cast<double>(points));
    for (const char* cell : {"F1", "F3"}) data.Range(cell).SetNumberFormat("yyyy/mm/dd hh:mm:ss");
}

// Column widths that show every time stamp, reading and heading. They are
// final before the run starts, so a chart placed on the sheet at the first
// reading stays at the cell it was placed at.
void SetColumnWidths(sheet::Worksheet& data) {
    const std::pair<int, double> widths[] = {{1, 12}, {2, 16}, {3, 16}, {5, 11}, {6, 20}};
    for (const auto& [column, characters] : widths) data.SetColumnWidth(column, characters);
}

// The add-in's sheet holds two scroll bars that slide a strip chart's window
// over the data: "Scroll Bar 1" sets the window's end (F6), "Scroll Bar 2" its
// width (F8). The server sets them up when a strip-chart run ends.
void AddScrollBars(sheet::Worksheet& data) {
    const double left = data.Columns(5).Left();
    const double width = data.Columns(7).Left() - left;
    for (int row : {7, 9}) {
        const double top = data.Rows(row).Top();
        data.Shapes().AddFormControl(sheet::xlScrollBar, left, top, width, data.Rows(row + 1).Top() - top);
    }
}

} // namespace

void PrepareDataSheet(sheet::Worksheet& data, int points, short chartMode) {
    data.SetName("Data");
    WriteHeadings(data, points);
    SetColumnWidths(data);
    if (chartMode == 2) AddScrollBars(data);
}

} // namespace cellpump::host
