#pragma once
// A worksheet: its cells with values and formats, column widths, its own
// (worksheet-scoped) names, its shapes (embedded charts and form controls),
// and, for exports too large to hold, rows streamed at save time.
#include "platform/sheet/Constants.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Variant.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sheet {

class Workbook;
class Chart;

struct CellFormat {
    std::string numberFormat;  // empty: General
    bool bold = false;
    int verticalAlignment = xlBottom;
    friend bool operator==(const CellFormat&, const CellFormat&) = default;
};

struct Cell {
    Variant value;
    CellFormat format;
};

// One defined name of a worksheet.
class Name {
public:
    // The name as the model shows it: "Sheet!Name".
    std::string FullName() const;
    // The name alone, without its sheet.
    const std::string& ShortName() const { return name_; }
    const std::string& RefersToR1C1() const { return formula_; }
    // The formula in A1 form (what a saved file holds).
    std::string RefersTo() const;
    Worksheet& Parent() const { return *sheet_; }
    void Delete();

private:
    friend class Names;
    Name(Worksheet& sheet, std::string name, std::string formula)
        : sheet_(&sheet), name_(std::move(name)), formula_(std::move(formula)) {}
    Worksheet* sheet_;
    std::string name_;
    std::string formula_;
};

class Names {
public:
    // Defines or redefines (same name in any letter case) a worksheet-scoped
    // name. `name` is "Name" or "Sheet!Name" with this sheet (quoted or not);
    // `refersToR1C1` starts with "=". Invalid names are an AutomationError.
    sheet::Name& Add(const std::string& name, const std::string& refersToR1C1);
    int Count() const { return static_cast<int>(names_.size()); }
    sheet::Name& Item(int index);                 // from 1
    sheet::Name& Item(const std::string& name);   // "Name" or "Sheet!Name"
    sheet::Name* Find(const std::string& shortName);

private:
    friend class Worksheet;
    friend class Name;
    explicit Names(Worksheet& sheet) : sheet_(&sheet) {}
    Worksheet* sheet_;
    std::vector<std::unique_ptr<sheet::Name>> names_;
    std::vector<std::unique_ptr<sheet::Name>> deleted_;  // deleted, still held by callers
};

// The control format of a form control (scroll bar).
class ControlFormat {
public:
    double Min() const { return min_; }
    void SetMin(double v) { min_ = v; }
    double Max() const { return max_; }
    void SetMax(double v) { max_ = v; }
    double Value() const { return value_; }
    void SetValue(double v) { value_ = v; }
    double SmallChange() const { return small_; }
    void SetSmallChange(double v) { small_ = v; }
    double LargeChange() const { return large_; }
    void SetLargeChange(double v) { large_ = v; }
    // "$F$6" style address on the control's worksheet, "" for none.
    const std::string& LinkedCell() const { return linked_; }
    void SetLinkedCell(const std::string& address);

private:
    double min_ = 0, max_ = 100, value_ = 0, small_ = 1, large_ = 10;
    std::string linked_;
};

class Shape {
public:
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int Type() const { return type_; }  // msoChart or msoFormControl
    int FormControlType() const { return controlType_; }
    double Top() const { return top_; }
    void SetTop(double v) { top_ = v; }
    double Left() const { return left_; }
    void SetLeft(double v) { left_ = v; }
    double Width() const { return width_; }
    void SetWidth(double v) { width_ = v; }
    double Height() const { return height_; }
    void SetHeight(double v) { height_ = v; }
    // Form controls only; another shape is an AutomationError.
    sheet::ControlFormat& ControlFormat();
    // Chart shapes only; nullptr otherwise.
    sheet::Chart* Chart() const { return chart_; }
    Worksheet& Parent() const { return *sheet_; }

private:
    friend class Shapes;
    Worksheet* sheet_ = nullptr;
    std::string name_;
    int type_ = msoFormControl;
    int controlType_ = 0;
    double top_ = 0, left_ = 0, width_ = 0, height_ = 0;
    sheet::ControlFormat control_;
    sheet::Chart* chart_ = nullptr;
};

class Shapes {
public:
    int Count() const { return static_cast<int>(shapes_.size()); }
    sheet::Shape& Item(int index);               // from 1
    sheet::Shape& Item(const std::string& name);
    // A form control (xlScrollBar) named "Scroll Bar n" at a position in points.
    sheet::Shape& AddFormControl(int type, double left, double top, double width, double height);

private:
    friend class Worksheet;
    friend class Chart;
    explicit Shapes(Worksheet& sheet) : sheet_(&sheet) {}
    sheet::Shape& AddChart(sheet::Chart& chart, double left, double top, double width, double height);
    void Remove(const sheet::Chart& chart);
    Worksheet* sheet_;
    std::vector<std::unique_ptr<sheet::Shape>> shapes_;
    std::vector<std::unique_ptr<sheet::Shape>> removed_;  // moved away, still held by callers
    int nextNumber_ = 1;
};

// Rows that are written only when the workbook is saved, after the stored
// cells, one at a time, so that a very long table never sits in memory.
struct StreamedRows {
    int firstRow = 2;
    std::vector<CellFormat> columnFormats;  // column 1 first; the row's width
    std::int64_t expectedRows = 0;          // for progress only
    // Fills `row` (sized to the columns) with the next row; false when done.
    std::function<bool(std::vector<Variant>& row)> next;
};

class Worksheet {
public:
    using CellKey = std::pair<int, int>;  // (row, column)

    const std::string& Name() const { return name_; }
    // 1 to 31 characters, none of : \ / ? * [ ], unique in the workbook.
    void SetName(const std::string& name);
    Workbook& Parent() const { return *book_; }
    // The name as a formula writes it: quoted when it is not a plain identifier.
    std::string FormulaName() const;

    // "A1", "A1:C3" or a defined name of this sheet.
    sheet::Range Range(const std::string& address);
    sheet::Range Range(const std::string& from, const std::string& to);
    sheet::Range Cells(int row, int column);
    sheet::Range Rows(int row);
    sheet::Range Columns(int column);
    sheet::Names& Names() { return names_; }
    sheet::Shapes& Shapes() { return shapes_; }
    void Select();

    // Storage, for ranges and the file writer.
    const Cell* CellAt(int row, int column) const;
    Cell& CellRef(int row, int column);
    const std::map<CellKey, Cell>& StoredCells() const { return cells_; }
    // Width in characters of the default font; nothing for the default width.
    std::optional<double> ColumnWidth(int column) const;
    void SetColumnWidth(int column, double characters);
    double RowHeight(int row) const;      // points
    double ColumnWidthPoints(int column) const;

    void SetStreamedRows(StreamedRows rows) { streamed_ = std::move(rows); }
    StreamedRows* Streamed() { return streamed_.next ? &streamed_ : nullptr; }

private:
    friend class Workbook;
    Worksheet(Workbook& book, std::string name);
    Workbook* book_;
    std::string name_;
    std::map<CellKey, Cell> cells_;
    std::map<int, double> columnWidths_;
    sheet::Names names_;
    sheet::Shapes shapes_;
    StreamedRows streamed_;
};

// Checks a row/column pair against the sheet's limits (AutomationError).
void CheckCell(int row, int column);

}  // namespace sheet
