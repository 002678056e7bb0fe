/*
 * Builds charts and the formulas their series refer to, each made from a sheet's formula name and
 * an R1C1 address. SetSourceData derives these formulas from a block, growing a single cell to the
 * filled region around it. A chart sits either on a chart sheet of its own, found through the
 * workbook's sheet order, or as a shape on a worksheet. Location moves it between the two through
 * the workbook and the host sheet's shapes, and Name reads whichever place holds it.
 */
#include "platform/sheet/Chart.h"

#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <algorithm>

namespace sheet {

namespace {

// For a sheet whose formula name is Data, a single cell gives "=Data!R1C2"; a block adds its far
// corner, "=Data!R2C2:R9C2".
std::string AreaR1C1(const Worksheet& s, int r1, int c1, int r2, int c2) {
    std::string a = "=" + s.FormulaName() + "!R" + std::to_string(r1) + "C" + std::to_string(c1);
    if (r1 != r2 || c1 != c2) a += ":R" + std::to_string(r2) + "C" + std::to_string(c2);
    return a;
}

// Cells beyond the sheet's edges count as empty, which stops CurrentRegion growing past them.
bool Filled(const Worksheet& s, int r, int c) {
    if (r < 1 || c < 1 || r > kMaxRows || c > kMaxColumns) return false;
    const Cell* cell = s.CellAt(r, c);
    return cell && !cell->value.IsEmpty();
}

// The block of filled cells around a cell, grown while any cell touching its
// border (diagonals included) holds a value.
void CurrentRegion(const Worksheet& s, int& r1, int& c1, int& r2, int& c2) {
    // Each pass adds at most one row or column, trying top, bottom, left and right in turn; the
    // loop ends after a pass adds none. Example: from C3 inside filled B2:D5 the block grows to
    // B2:D5. The side checks span only r1..r2 because the row checks already covered the corners.
    bool grew = true;
    while (grew) {
        grew = false;
        for (int c = c1 - 1; c <= c2 + 1 && !grew; ++c)
            if (Filled(s, r1 - 1, c)) --r1, grew = true;
        for (int c = c1 - 1; c <= c2 + 1 && !grew; ++c)
            if (Filled(s, r2 + 1, c)) ++r2, grew = true;
        for (int r = r1; r <= r2 && !grew; ++r)
            if (Filled(s, r, c1 - 1)) --c1, grew = true;
        for (int r = r1; r <= r2 && !grew; ++r)
            if (Filled(s, r, c2 + 1)) ++c2, grew = true;
    }
}

}  // namespace

void Series::SetValues(const Range& range) {
    values_ = "=" + range.Parent().FormulaName() + "!" + range.AddressR1C1();
}

void Series::SetXValues(const Range& range) {
    xValues_ = "=" + range.Parent().FormulaName() + "!" + range.AddressR1C1();
}

void Series::SetAxisGroup(int group) {
    if (group != xlPrimary && group != xlSecondary)
        Fail(errors::kApplication, "Unable to set the AxisGroup property of the Series class");
    axisGroup_ = group;
}

void Series::SetChartType(int type) {
    if (type != xlLine && type != xlLineMarkers)
        Fail(errors::kApplication, "Chart type " + std::to_string(type) + " is not supported");
    chartType_ = type;
}

Series& SeriesCollection::Item(int index) {
    if (index < 1 || index > Count()) Fail(errors::kBadIndex, "Invalid Parameter: no series " + std::to_string(index));
    return *series_[static_cast<std::size_t>(index - 1)];
}

Series& SeriesCollection::NewSeries() {
    auto s = std::make_unique<Series>();
    // A new series takes the chart's type at that moment; its default name counts the series after
    // adding, so a third one is "Series3".
    s->chartType_ = chart_->ChartType();
    s->name_ = "Series" + std::to_string(series_.size() + 1);
    series_.push_back(std::move(s));
    return *series_.back();
}

void SeriesCollection::Delete(int index) {
    // Item is called only for its range check, so a bad index fails before anything is erased.
    Item(index);
    series_.erase(series_.begin() + (index - 1));
}

Chart::Chart(Workbook& book, std::string sheetName) : book_(&book), series_(*this), sheetName_(std::move(sheetName)) {}

void Chart::SetChartType(int type) {
    if (type != xlLine && type != xlLineMarkers)
        Fail(errors::kApplication, "Chart type " + std::to_string(type) + " is not supported");
    chartType_ = type;
    // Setting the chart's type overrides every series' own type.
    for (auto& s : series_.series_) s->chartType_ = type;
}

void Chart::SetSourceData(const Range& source) {
    Worksheet& s = source.Parent();
    int r1 = source.Row(), c1 = source.Column(), r2 = source.LastRow(), c2 = source.LastColumn();
    if (r1 == r2 && c1 == c2) CurrentRegion(s, r1, c1, r2, c2);
    // Earlier series are dropped, also those added one by one.
    series_.series_.clear();
    // Example: A1:C4 gives two series from columns B and C, named by R1C2 and R1C3, with values
    // R2C2:R4C2 and R2C3:R4C3 and categories R2C1:R4C1. A one-row block has no names, a one-column
    // block no categories.
    const bool headed = r2 > r1;  // row 1 of the block names the series
    const int dataRow = headed ? r1 + 1 : r1;
    const bool categories = c2 > c1;
    for (int c = categories ? c1 + 1 : c1; c <= c2; ++c) {
        Series& series = series_.NewSeries();
        if (headed) series.name_ = AreaR1C1(s, r1, c, r1, c);
        series.values_ = AreaR1C1(s, dataRow, c, r2, c);
        if (categories) series.xValues_ = AreaR1C1(s, dataRow, c1, r2, c1);
    }
}

bool Chart::HasAxis(int type, int group) const {
    if ((type != xlCategory && type != xlValue) || (group != xlPrimary && group != xlSecondary))
        Fail(errors::kInvalidArgument, "No such axis");
    // The index relies on type and group each being 1 or 2, as the check above ensures; SetHasAxis
    // and Axes call this only for that check.
    return hasAxis_[group - 1][type - 1];
}

void Chart::SetHasAxis(int type, int group, bool has) {
    HasAxis(type, group);
    hasAxis_[group - 1][type - 1] = has;
}

Axis& Chart::Axes(int type, int group) {
    HasAxis(type, group);
    return axes_[group - 1][type - 1];
}

sheet::ChartTitle& Chart::ChartTitle() {
    hasTitle_ = true;
    return title_;
}

Chart& Chart::Location(int where, const std::string& name) {
    if (where == xlLocationAsNewSheet) {
        std::string target = name.empty() ? sheetName_ : name;
        // With neither a given name nor a sheet name, the count of the workbook's charts numbers
        // the new name.
        if (target.empty()) target = "Chart" + std::to_string(book_->AllCharts().size());
        // The chart itself is passed so that keeping its own name is no clash.
        if (book_->SheetNameTaken(target, this))
            Fail(errors::kApplication, "A sheet named \"" + target + "\" already exists");
        // A chart on a worksheet leaves its shape and joins the workbook's sheets; a chart sheet
        // is only renamed.
        if (host_) {
            host_->Shapes().Remove(*this);
            host_ = nullptr;
            shape_ = nullptr;
            sheetName_ = target;
            book_->AttachChartSheet(*this);
        } else {
            sheetName_ = target;
        }
        return *this;
    }
    if (where == xlLocationAsObject) {
        Worksheet* sheet = book_->FindWorksheet(name);
        if (!sheet) Fail(errors::kApplication, "Method 'Location' of object '_Chart' failed: no worksheet \"" + name + "\"");
        // Placing a chart on the sheet that already holds it changes nothing, and its shape keeps
        // its place.
        if (host_ == sheet) return *this;
        // The chart leaves its old place first, a shape or the chart sheet list; the new shape
        // goes at column 8's left edge and row 2's top, 360 by 216.
        if (host_) host_->Shapes().Remove(*this);
        else book_->DetachChartSheet(*this);
        host_ = sheet;
        // Beside the first columns, where a logging sheet keeps its data.
        shape_ = &sheet->Shapes().AddChart(*this, sheet->Columns(8).Left(), sheet->Rows(2).Top(), 360, 216);
        return *this;
    }
    Fail(errors::kInvalidArgument, "Method 'Location' of object '_Chart' failed: where = " + std::to_string(where));
}

std::string Chart::Name() const {
    if (host_) return host_->Name() + " " + shape_->Name();
    return sheetName_;
}

void Chart::SetName(const std::string& name) {
    if (host_) {
        shape_->SetName(name);
        return;
    }
    // A chart on a worksheet renames its shape without these checks; a chart sheet's name must be
    // 1 to 31 bytes and unused by another sheet.
    if (name.empty() || name.size() > 31 || book_->SheetNameTaken(name, this))
        Fail(errors::kApplication, "The sheet name \"" + name + "\" is not valid");
    sheetName_ = name;
}

int Charts::Count() const {
    int n = 0;
    // Charts are counted in the workbook's sheet order, so Item(n) is the n-th chart in that
    // order.
    for (const auto& e : book_->Order()) n += e.chart != nullptr;
    return n;
}

Chart& Charts::Item(int index) {
    int n = 0;
    for (const auto& e : book_->Order())
        if (e.chart && ++n == index) return *e.chart;
    // An index of 0, a negative one or one beyond Count matches no entry and fails here.
    Fail(errors::kBadIndex, "Subscript out of range");
}

Chart& Charts::Add() { return book_->AddChart(); }

}  // namespace sheet
