#pragma once
// What the saved package needs beyond libxlsxwriter's output: a secondary
// value axis for the series that asked for one, and scroll bars as form
// controls (legacy drawing shapes that both Excel and LibreOffice read).
#include <string>
#include <vector>

namespace sheet {

class Worksheet;
class Shape;

struct ChartPatchPlan {
    // The chart's series values as written ("Data!$B$2:$B$9"), which finds
    // the chart part again among the package's charts.
    std::vector<std::string> valueFormulas;
    std::vector<bool> secondary;  // per series
    std::string secondaryTitle;
};

struct ControlPlan {
    int worksheetIndex = 0;  // xl/worksheets/sheetN.xml
    // Anchor: the cells under the corners and the offsets into them in pixels.
    int fromColumn = 0, fromColumnOffset = 0, fromRow = 0, fromRowOffset = 0;
    int toColumn = 0, toColumnOffset = 0, toRow = 0, toRowOffset = 0;
    double left = 0, top = 0, width = 0, height = 0;  // points
    std::string name;
    double min = 0, max = 100, value = 0, smallChange = 1, largeChange = 10;
    std::string linkedCell;
};

class PackagePatch {
public:
    void AddChart(ChartPatchPlan plan) { charts_.push_back(std::move(plan)); }
    void AddControl(int worksheetIndex, Worksheet& sheet, Shape& shape);
    bool Empty() const { return charts_.empty() && controls_.empty(); }
    // Rewrites the package at `path` in place (AutomationError on failure).
    void Apply(const std::string& path) const;

private:
    std::vector<ChartPatchPlan> charts_;
    std::vector<ControlPlan> controls_;
};

// Moves the listed series of one chart part into a second line chart on a
// secondary value axis (right side) with a hidden category axis of its own.
// The part is returned unchanged when no series is listed.
std::string AddSecondaryAxis(const std::string& chartXml, const std::vector<bool>& secondary,
                             const std::string& title);

// The series value references of a chart part, in order.
std::vector<std::string> ChartValueFormulas(const std::string& chartXml);

}  // namespace sheet
