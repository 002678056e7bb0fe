/*
 * Writes a Workbook to an .xlsx package through libxlsxwriter, whose functions come from Xlsx().
 * Writer::Run creates the library workbook and then, in order, counts rows for progress, adds
 * every worksheet and chart sheet, defines the sheet-scoped names, builds and places the charts,
 * and writes column widths, stored cells, streamed rows and form-control records sheet by sheet.
 * Library handles are kept in maps keyed by the model objects, and cell formats are shared through
 * a cache. Form controls and secondary value axes go into a PackagePatch that edits the package
 * after the library has closed it.
 */
#include "platform/sheet/XlsxWriter.h"

#include "platform/sheet/Address.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/FormulaEval.h"
#include "platform/sheet/NameSplit.h"
#include "platform/sheet/PackagePatch.h"

#include "platform/sheet/XlsxLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace sheet {

namespace {

// The longest defined-name formula (with its "=") that libxlsxwriter keeps.
constexpr std::size_t kNameFormulaLimit = 128;
// Progress is reported once per 8192 rows rather than per row: a sheet of 20000 stored rows
// reports 8192, 8192 and then 3616 at its end.
constexpr std::int64_t kProgressStep = 8192;

// Upper-cases byte by byte; the cast keeps bytes above 127 from reaching toupper as negative
// values.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// A library that cannot be loaded becomes a file-access AutomationError naming the file being
// written.
const XlsxCalls& LoadedXlsx(const std::string& path) {
    std::string why;
    const XlsxCalls* calls = Xlsx(&why);
    if (!calls) Fail(errors::kFileAccess, "Cannot create " + path + ": " + why);
    return *calls;
}

class Writer {
public:
    // The library is loaded in the initializer list, so a missing library fails before any file is
    // created.
    Writer(Workbook& book, const std::string& path, const SaveOptions& options)
        : book_(book), path_(path), options_(options), x_(LoadedXlsx(path)) {}

    void Run() {
        // Value-initialising zeroes every option not set here; zip64 is always on so a package
        // past the classic ZIP size limits can still be written.
        lxw_workbook_options o{};
        o.constant_memory = options_.constantMemory ? LXW_TRUE : LXW_FALSE;
        o.use_zip64 = LXW_TRUE;
        wb_ = x_.workbookNewOpt(path_.c_str(), &o);
        if (!wb_) Fail(errors::kFileAccess, "Cannot create " + path_);
        // On any throw the workbook is freed without workbook_close, so no finished package is
        // written, and the error goes on to the caller.
        try {
            CountRows();
            AddSheets();
            WriteNames();
            WriteCharts();
            WriteSheets();
        } catch (...) {
            x_.lxwWorkbookFree(wb_);
            throw;
        }
        // workbook_close writes the package; the patch edits that written file, so it must come
        // after.
        const lxw_error e = x_.workbookClose(wb_);
        if (e != LXW_NO_ERROR) Fail(errors::kFileAccess, "Cannot write " + path_ + ": " + x_.lxwStrerror(e));
        if (!patch_.Empty()) patch_.Apply(path_);
    }

private:
    // Turns a library error code into an AutomationError carrying the library's message.
    void Check(lxw_error e, const std::string& what) {
        if (e != LXW_NO_ERROR) Fail(errors::kApplication, what + ": " + x_.lxwStrerror(e));
    }

    // Counts distinct rows, not cells, to match how WriteSheets reports: stored cells at A1, B1
    // and A3 make 2. Chart sheets add nothing, and streamed rows add their expectedRows estimate.
    void CountRows() {
        for (const auto& e : book_.Order()) {
            if (!e.worksheet) continue;
            std::set<int> rows;
            for (const auto& [key, cell] : e.worksheet->StoredCells()) rows.insert(key.first);
            total_ += static_cast<std::int64_t>(rows.size());
            if (StreamedRows* s = e.worksheet->Streamed()) total_ += s->expectedRows;
        }
    }

    // The total passed is never below done, so streamed rows that outrun expectedRows still give
    // done no greater than total. A false answer from the callback cancels the save.
    void Progress(std::int64_t rowsWritten) {
        done_ += rowsWritten;
        if (options_.progress && !options_.progress(done_, std::max(total_, done_)))
            Fail(errors::kApplication, "Saving " + path_ + " was cancelled");
    }

    // Every sheet is added in workbook order before names and charts are written, because placing
    // a chart looks up its sheet's handle in these maps.
    void AddSheets() {
        for (const auto& e : book_.Order()) {
            if (e.worksheet) {
                lxw_worksheet* ws = x_.workbookAddWorksheet(wb_, e.worksheet->Name().c_str());
                if (!ws) Fail(errors::kApplication, "Cannot add the worksheet \"" + e.worksheet->Name() + "\"");
                worksheets_[e.worksheet] = ws;
            } else {
                lxw_chartsheet* cs = x_.workbookAddChartsheet(wb_, e.chart->SheetName().c_str());
                if (!cs) Fail(errors::kApplication, "Cannot add the chart sheet \"" + e.chart->SheetName() + "\"");
                chartsheets_[e.chart] = cs;
            }
        }
    }

    // Returns nullptr for General, unbold, bottom-aligned cells, which the library writes
    // unformatted. A date with no number format gets one: 45000.5 shows as date and time, 0.25 as
    // a time only. Formats are cached by (number format, bold, alignment), so equal formats share
    // one library format.
    lxw_format* FormatFor(const CellFormat& f, const Variant& value) {
        std::string numberFormat = f.numberFormat;
        // A date without a format of its own shows as a date (and time).
        if (value.IsDate() && numberFormat.empty())
            numberFormat = value.number() >= 1 ? "yyyy/mm/dd hh:mm:ss" : "hh:mm:ss";
        if (numberFormat.empty() && !f.bold && f.verticalAlignment == xlBottom) return nullptr;
        const auto key = std::make_tuple(numberFormat, f.bold, f.verticalAlignment);
        if (auto it = formats_.find(key); it != formats_.end()) return it->second;
        lxw_format* fmt = x_.workbookAddFormat(wb_);
        if (!numberFormat.empty()) x_.formatSetNumFormat(fmt, numberFormat.c_str());
        if (f.bold) x_.formatSetBold(fmt);
        if (f.verticalAlignment == xlCenter) x_.formatSetAlign(fmt, LXW_ALIGN_VERTICAL_CENTER);
        if (f.verticalAlignment == xlTop) x_.formatSetAlign(fmt, LXW_ALIGN_VERTICAL_TOP);
        formats_.emplace(key, fmt);
        return fmt;
    }

    void WriteCell(lxw_worksheet* ws, int row, int column, const Variant& v, const CellFormat& f) {
        WriteCellWith(ws, row, column, v, FormatFor(f, v));
    }

    // The model counts rows and columns from 1, the library from 0, so cell A1 is (0, 0).
    void WriteCellWith(lxw_worksheet* ws, int row, int column, const Variant& v, lxw_format* fmt) {
        const auto r = static_cast<lxw_row_t>(row - 1);
        const auto c = static_cast<lxw_col_t>(column - 1);
        lxw_error e = LXW_NO_ERROR;
        switch (v.kind()) {
        case Variant::Kind::Empty:
            // An empty cell is written only when it has a format to show; otherwise the library is
            // not called.
            if (fmt) e = x_.worksheetWriteBlank(ws, r, c, fmt);
            break;
        case Variant::Kind::Text:
            e = x_.worksheetWriteString(ws, r, c, v.text().c_str(), fmt);
            break;
        case Variant::Kind::Number:
        case Variant::Kind::Date:
            // Infinities and NaN are not written as numbers; they go in as their text.
            if (std::isfinite(v.number())) e = x_.worksheetWriteNumber(ws, r, c, v.number(), fmt);
            else e = x_.worksheetWriteString(ws, r, c, v.ToText().c_str(), fmt);
            break;
        case Variant::Kind::Boolean:
            // Any nonzero number counts as true.
            e = x_.worksheetWriteBoolean(ws, r, c, v.number() != 0, fmt);
            break;
        }
        // The message only once something failed: this runs for every cell.
        if (e != LXW_NO_ERROR)
            Fail(errors::kApplication,
                 "Cannot write cell " + ColumnLetters(column) + std::to_string(row) + ": " + x_.lxwStrerror(e));
    }

    void WriteSheets() {
        for (const auto& e : book_.Order()) {
            if (!e.worksheet) continue;
            Worksheet& sheet = *e.worksheet;
            lxw_worksheet* ws = worksheets_.at(&sheet);
            WriteColumnWidths(sheet, ws);
            int lastRow = 0;
            std::int64_t pending = 0;
            for (const auto& [key, cell] : sheet.StoredCells()) {
                // StoredCells is ordered by row then column, so a change of row marks a new row;
                // lastRow ends as the last stored row and is checked against the streamed rows.
                if (key.first != lastRow) {
                    if (++pending == kProgressStep) {
                        Progress(pending);
                        pending = 0;
                    }
                    lastRow = key.first;
                }
                WriteCell(ws, key.first, key.second, cell.value, cell.format);
            }
            Progress(pending);
            if (StreamedRows* s = sheet.Streamed()) WriteStreamed(sheet, ws, *s, lastRow);
            // Form controls are not written through the library; each is recorded for the patch
            // with the sheet's 1-based position among worksheets.
            for (int i = 1; i <= sheet.Shapes().Count(); ++i) {
                Shape& shape = sheet.Shapes().Item(i);
                if (shape.Type() == msoFormControl) patch_.AddControl(WorksheetIndex(sheet), sheet, shape);
            }
        }
    }

    // Every column up to kMaxColumns is visited, but the library is called only for columns with a
    // width of their own.
    void WriteColumnWidths(Worksheet& sheet, lxw_worksheet* ws) {
        for (int c = 1; c <= kMaxColumns; ++c) {
            const auto w = sheet.ColumnWidth(c);
            if (!w) continue;
            Check(x_.worksheetSetColumn(ws, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1), *w, nullptr),
                  "Cannot set the width of column " + ColumnLetters(c));
        }
    }

    void WriteStreamed(Worksheet& sheet, lxw_worksheet* ws, StreamedRows& s, int lastStoredRow) {
        // Streamed rows must start below every stored cell: with cells stored down to row 5,
        // firstRow must be 6 or more.
        if (s.firstRow <= lastStoredRow)
            Fail(errors::kApplication, "Streamed rows of " + sheet.Name() + " must follow the stored cells");
        std::vector<Variant> row(s.columnFormats.size());
        // Each column's format, for dates and for other values, looked up once.
        std::vector<lxw_format*> dateFormats, otherFormats;
        // Variant::Date(0) is below 1, so a column without its own number format gives its dates
        // the time-only format.
        for (const CellFormat& f : s.columnFormats) {
            dateFormats.push_back(FormatFor(f, Variant::Date(0)));
            otherFormats.push_back(FormatFor(f, Variant()));
        }
        std::int64_t pending = 0;
        for (int r = s.firstRow;; ++r) {
            // The row is reset before each call, so a cell the callback leaves unset is empty
            // rather than the previous row's value.
            std::fill(row.begin(), row.end(), Variant());
            if (!s.next(row)) break;
            // The limit is checked only after next reports a row, so exactly kMaxRows rows fit and
            // the first one beyond fails.
            if (r > kMaxRows) Fail(errors::kApplication, "More rows than a worksheet holds (" + std::to_string(kMaxRows) + ")");
            for (std::size_t c = 0; c < row.size(); ++c)
                WriteCellWith(ws, r, static_cast<int>(c + 1), row[c], row[c].IsDate() ? dateFormats[c] : otherFormats[c]);
            if (++pending == kProgressStep) {
                Progress(pending);
                pending = 0;
            }
        }
        Progress(pending);
    }

    // Position among worksheets only, counted from 1 in workbook order with chart sheets skipped;
    // 0 when the sheet is not in the workbook.
    int WorksheetIndex(const Worksheet& sheet) const {
        int n = 0;
        for (const auto& e : book_.Order()) {
            if (e.worksheet) ++n;
            if (e.worksheet == &sheet) return n;
        }
        return 0;
    }

    // Names are defined as "Sheet!Name" so each stays scoped to its worksheet.
    void WriteNames() {
        for (const auto& e : book_.Order()) {
            if (!e.worksheet) continue;
            Worksheet& sheet = *e.worksheet;
            // used starts with every short name on the sheet, upper-cased, so a name made for a
            // split part cannot take one already in use in any letter case.
            std::set<std::string> used;
            for (int i = 1; i <= sheet.Names().Count(); ++i) used.insert(Upper(sheet.Names().Item(i).ShortName()));
            for (int i = 1; i <= sheet.Names().Count(); ++i) {
                Name& n = sheet.Names().Item(i);
                const std::string prefix = sheet.FormulaName() + "!";
                // SplitLongFormula may return several parts, each with its own name; each name
                // joins used before the next definition.
                const auto parts = SplitLongFormula({n.ShortName(), n.RefersTo()}, prefix, kNameFormulaLimit,
                                                    [&](const std::string& s) { return used.count(Upper(s)) > 0; });
                for (const auto& p : parts) {
                    used.insert(Upper(p.name));
                    // A part still longer than kNameFormulaLimit cannot be kept by the library, so
                    // the save fails rather than write a shortened formula.
                    if (p.formula.size() > kNameFormulaLimit)
                        Fail(errors::kApplication, "The formula of " + n.FullName() + " cannot be split to fit a file");
                    Check(x_.workbookDefineName(wb_, (prefix + p.name).c_str(), p.formula.c_str()),
                          "Cannot define the name " + prefix + p.name);
                }
            }
        }
    }

    // A series formula as the chart will hold it: the cells it refers to now
    // when they can be worked out, else the formula itself in A1 form.
    std::string SeriesRange(Worksheet& context, const std::string& formula) {
        // An empty formula gives an empty string, which WriteCharts passes on as no categories.
        if (formula.empty()) return {};
        // A reference that resolves is written as the cells it covers now.
        if (const auto area = EvaluateReference(context, formula)) return "=" + AreaFormula(*area);
        std::string a1 = R1C1ToA1(formula);
        // A leading "=" is added when the conversion gives none.
        if (a1.empty() || a1.front() != '=') a1 = "=" + a1;
        return a1;
    }

    // Categories for the rows the values come from: a strip chart's values
    // are the last rows of a column while its categories were given as the
    // whole time column, and each point should keep its own time.
    std::string AlignedCategories(Worksheet& context, const std::string& valuesFormula,
                                  const std::string& categoriesFormula) {
        // Example: values C50:C100 and categories A2:A100 on the same sheet give categories
        // A50:A100. Nothing changes unless both are single columns on one sheet with the values'
        // rows inside the categories' rows and not the same rows; a reference that cannot be
        // resolved falls back to SeriesRange.
        const auto values = EvaluateReference(context, valuesFormula);
        auto categories = EvaluateReference(context, categoriesFormula);
        if (!values || !categories) return SeriesRange(context, categoriesFormula);
        const AreaRef& v = values->area;
        AreaRef& c = categories->area;
        const bool columns = v.first.column == v.last.column && c.first.column == c.last.column;
        if (columns && values->sheet == categories->sheet && v.first.row >= c.first.row && v.last.row <= c.last.row &&
            (v.first.row != c.first.row || v.last.row != c.last.row)) {
            c.first.row = v.first.row;
            c.last.row = v.last.row;
        }
        return "=" + AreaFormula(*categories);
    }

    // An embedded chart reads its formulas against its host sheet; a chart sheet uses the first
    // worksheet in workbook order.
    Worksheet& ContextSheet(const Chart& chart) {
        if (chart.HostSheet()) return *chart.HostSheet();
        for (const auto& e : book_.Order())
            if (e.worksheet) return *e.worksheet;
        Fail(errors::kApplication, "A chart needs a worksheet for its data");
    }

    // Every chart is written as a line chart, and a chart without series fails the save.
    void WriteCharts() {
        for (const auto& owned : book_.AllCharts()) {
            Chart& chart = *owned;
            if (chart.SeriesCollection().Count() == 0)
                Fail(errors::kApplication, "The chart \"" + chart.Name() + "\" has no series to save");
            lxw_chart* c = x_.workbookAddChart(wb_, LXW_CHART_LINE);
            if (!c) Fail(errors::kApplication, "Cannot add a chart");
            Worksheet& context = ContextSheet(chart);
            ChartPatchPlan plan;
            for (int i = 1; i <= chart.SeriesCollection().Count(); ++i) {
                Series& s = chart.SeriesCollection(i);
                const std::string values = SeriesRange(context, s.Values());
                if (values.empty()) Fail(errors::kApplication, "Series " + std::to_string(i) + " of a chart has no values");
                const std::string categories = AlignedCategories(context, s.Values(), s.XValues());
                // The category axis takes its number format from the first series' categories
                // only.
                if (i == 1) CategoryFormat(context, s.XValues(), c->x_axis);
                lxw_chart_series* ls = x_.chartAddSeries(c, categories.empty() ? nullptr : categories.c_str(), values.c_str());
                if (!ls) Fail(errors::kApplication, "Cannot add series " + std::to_string(i));
                if (!s.Name().empty()) {
                    if (s.Name().front() == '=') {
                        const std::string name = SeriesRange(context, s.Name());
                        x_.chartSeriesSetName(ls, name.c_str());
                    } else {
                        x_.chartSeriesSetName(ls, s.Name().c_str());
                    }
                }
                x_.chartSeriesSetMarkerType(ls, s.ChartType() == xlLineMarkers ? LXW_CHART_MARKER_AUTOMATIC
                                                                                 : LXW_CHART_MARKER_NONE);
                // The patch gets each values formula without its "=", and whether the series is on
                // the secondary axis.
                plan.valueFormulas.push_back(values.substr(1));
                plan.secondary.push_back(s.AxisGroup() == xlSecondary);
            }
            // A title flagged on with empty text leaves the library's default title; a title
            // flagged off is removed.
            if (chart.HasTitle() && !chart.ChartTitle().Text().empty()) {
                x_.chartTitleSetName(c, chart.ChartTitle().Text().c_str());
            } else if (!chart.HasTitle()) {
                x_.chartTitleOff(c);
            }
            ConfigureAxis(chart, xlCategory, c->x_axis);
            ConfigureAxis(chart, xlValue, c->y_axis);
            // The patch is added only when the chart has a secondary value axis or a series on
            // one.
            if (chart.HasAxis(xlValue, xlSecondary) || std::count(plan.secondary.begin(), plan.secondary.end(), true)) {
                plan.secondaryTitle = chart.Axes(xlValue, xlSecondary).Title();
                patch_.AddChart(std::move(plan));
            }
            Place(chart, c);
        }
    }

    // Category labels show as their cells do (times as times, not serials).
    void CategoryFormat(Worksheet& context, const std::string& formula, lxw_chart_axis* axis) {
        // The format comes from the first cell of the category range; when that cell has no number
        // format and lies in the streamed rows, the column's streamed format is used.
        if (formula.empty()) return;
        const auto area = EvaluateReference(context, formula);
        if (!area) return;
        const Cell* first = area->sheet->CellAt(area->area.first.row, area->area.first.column);
        std::string format = first ? first->format.numberFormat : std::string();
        if (StreamedRows* s = area->sheet->Streamed(); s && format.empty() && area->area.first.row >= s->firstRow &&
                                                       area->area.first.column <= static_cast<int>(s->columnFormats.size()))
            format = s->columnFormats[static_cast<std::size_t>(area->area.first.column - 1)].numberFormat;
        if (!format.empty()) x_.chartAxisSetNumFormat(axis, format.c_str());
    }

    // A chart without the primary axis of this type gets it turned off; a label position not
    // listed is left at the library default.
    void ConfigureAxis(Chart& chart, int type, lxw_chart_axis* axis) {
        if (!chart.HasAxis(type, xlPrimary)) {
            x_.chartAxisOff(axis);
            return;
        }
        Axis& a = chart.Axes(type, xlPrimary);
        switch (a.TickLabelPosition()) {
        case xlTickLabelPositionLow: x_.chartAxisSetLabelPosition(axis, LXW_CHART_AXIS_LABEL_POSITION_LOW); break;
        case xlTickLabelPositionHigh: x_.chartAxisSetLabelPosition(axis, LXW_CHART_AXIS_LABEL_POSITION_HIGH); break;
        case xlTickLabelPositionNone: x_.chartAxisSetLabelPosition(axis, LXW_CHART_AXIS_LABEL_POSITION_NONE); break;
        default: break;
        }
        if (a.HasTitle()) x_.chartAxisSetName(axis, a.Title().c_str());
    }

    // A chart sheet takes the chart whole; an embedded chart is anchored to a cell plus an offset
    // in pixels, at 0.75 points a pixel.
    void Place(Chart& chart, lxw_chart* c) {
        if (chart.IsChartSheet()) {
            Check(x_.chartsheetSetChart(chartsheets_.at(&chart), c), "Cannot place the chart on its sheet");
            return;
        }
        Worksheet& sheet = *chart.HostSheet();
        Shape& shape = *chart.HostShape();
        // The cell under the chart's top-left corner, and the offset into it in pixels.
        int row = 1;
        // Example: with rows 15 points high and Top at 40, rows 1 and 2 fit (30 points) and row 3
        // does not, so the chart anchors in row 3 with a y offset of 10 / 0.75, rounded to 13
        // pixels.
        double top = 0;
        while (row < kMaxRows && top + sheet.RowHeight(row) <= shape.Top()) top += sheet.RowHeight(row++);
        int column = 1;
        double left = 0;
        while (column < kMaxColumns && left + sheet.ColumnWidthPoints(column) <= shape.Left())
            left += sheet.ColumnWidthPoints(column++);
        lxw_chart_options o{};
        o.x_offset = static_cast<int32_t>(std::lround((shape.Left() - left) / 0.75));
        o.y_offset = static_cast<int32_t>(std::lround((shape.Top() - top) / 0.75));
        // The library's default chart is 480 by 288 pixels, that is 360 by 216 points, so dividing
        // the shape's size in points gives the scale.
        o.x_scale = shape.Width() / 360.0;
        o.y_scale = shape.Height() / 216.0;
        Check(x_.worksheetInsertChartOpt(worksheets_.at(&sheet), static_cast<lxw_row_t>(row - 1),
                                         static_cast<lxw_col_t>(column - 1), c, &o),
              "Cannot place a chart on " + sheet.Name());
    }

    Workbook& book_;
    std::string path_;
    SaveOptions options_;
    // The calls are kept for the process by Xlsx, so this reference outlives the writer.
    const XlsxCalls& x_;
    lxw_workbook* wb_ = nullptr;
    std::map<const Worksheet*, lxw_worksheet*> worksheets_;
    std::map<const Chart*, lxw_chartsheet*> chartsheets_;
    // Keyed by resolved number format, bold and vertical alignment, as FormatFor builds the key.
    std::map<std::tuple<std::string, bool, int>, lxw_format*> formats_;
    std::int64_t total_ = 0, done_ = 0;
    // Collects what the library does not write, applied to the file after workbook_close.
    PackagePatch patch_;
};

}  // namespace

// One Writer per call, so no handles or cached formats carry over between saves; the file at path
// is complete when this returns, or an AutomationError is thrown.
void WriteXlsx(Workbook& book, const std::string& path, const SaveOptions& options) {
    Writer(book, path, options).Run();
}

}  // namespace sheet
