/*
 * Stores a worksheet's cells, column widths, sheet-scoped names and shapes, and checks each change
 * before it is stored. Names and Shapes own their items through unique_ptr; a deleted name or a
 * removed chart shape moves to a side list instead of being destroyed, so references callers
 * already hold stay valid. Range turns A1 text, or a name of this sheet that refers to a plain
 * block, into a rectangle, widening a reference without rows or columns to the whole sheet.
 * CellRef refuses rows at or below the start of the streamed rows, so stored cells must sit above
 * them.
 */
#include "platform/sheet/Worksheet.h"

#include "platform/sheet/Address.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Chart.h"
#include "platform/sheet/NameRules.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sheet {

namespace {

// Casting to unsigned char keeps bytes above 127 from reaching toupper as negative values; name
// lookups in this file compare case-insensitively through this.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

}  // namespace

// Rows and columns count from 1, so 0 fails as well as anything past kMaxRows or kMaxColumns.
void CheckCell(int row, int column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        Fail(errors::kApplication, "Cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                       ") is outside the sheet");
}

// ---- Name / Names ----

std::string Name::FullName() const { return sheet_->FormulaName() + "!" + name_; }

// The stored form is R1C1; the A1 form is converted anew on each call.
std::string Name::RefersTo() const { return R1C1ToA1(formula_); }

// Looks for this object by identity; a name no longer listed, such as one already deleted, is left
// as it is.
void Name::Delete() {
    auto& list = sheet_->Names().names_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == this) {
            // Keep the object alive for callers holding it; it is no longer listed.
            sheet_->Names().deleted_.push_back(std::move(*it));
            // The iterator is invalid after erase, hence the immediate return.
            list.erase(it);
            return;
        }
    }
}

// Checks run in a fixed order (short name, leading "=", conversion) before any lookup, so a bad
// formula never replaces an existing definition.
sheet::Name& Names::Add(const std::string& name, const std::string& refersToR1C1) {
    const std::string shortName = ScopedNamePart(*sheet_, name);
    if (!IsValidDefinedName(shortName))
        Fail(errors::kApplication, "The name \"" + name + "\" is not valid");
    if (refersToR1C1.empty() || refersToR1C1.front() != '=')
        Fail(errors::kApplication, "The formula of \"" + name + "\" must start with \"=\"");
    R1C1ToA1(refersToR1C1);  // refuses references outside the sheet now, not when saved
    // A redefinition matches in any letter case and keeps the first spelling: with "Total"
    // defined, Add("TOTAL", "=R1C1") changes only the formula of "Total" and returns that same
    // object.
    if (sheet::Name* existing = Find(shortName)) {
        existing->formula_ = refersToR1C1;
        return *existing;
    }
    names_.push_back(std::unique_ptr<sheet::Name>(new sheet::Name(*sheet_, shortName, refersToR1C1)));
    return *names_.back();
}

// Indexes count from 1: Item(1) is the first name added.
sheet::Name& Names::Item(int index) {
    if (index < 1 || index > Count()) Fail(errors::kBadIndex, "Subscript out of range");
    return *names_[static_cast<std::size_t>(index - 1)];
}

sheet::Name& Names::Item(const std::string& name) {
    if (sheet::Name* n = Find(ScopedNamePart(*sheet_, name))) return *n;
    Fail(errors::kBadIndex, "No name \"" + name + "\" on sheet " + sheet_->Name());
}

// Both sides are upper-cased on each comparison; the search is linear and returns the first match.
sheet::Name* Names::Find(const std::string& shortName) {
    const std::string key = Upper(shortName);
    for (auto& n : names_)
        if (Upper(n->name_) == key) return n.get();
    return nullptr;
}

// ---- Shapes ----

void ControlFormat::SetLinkedCell(const std::string& address) {
    // Only the part after the last '!' is parsed as A1, so "Data!$F$6" is checked as "$F$6", while
    // the whole text, sheet part included, is what gets stored. An empty address clears the link.
    std::string cell = address;
    if (const auto bang = cell.rfind('!'); bang != std::string::npos) cell = cell.substr(bang + 1);
    if (!address.empty() && !ParseA1(cell)) Fail(errors::kApplication, "Invalid linked cell \"" + address + "\"");
    linked_ = address;
}

sheet::ControlFormat& Shape::ControlFormat() {
    // Every Shape has a ControlFormat member, but only form controls hand it out.
    if (type_ != msoFormControl) Fail(errors::kApplication, "Shape \"" + name_ + "\" is not a form control");
    return control_;
}

sheet::Shape& Shapes::Item(int index) {
    if (index < 1 || index > Count()) Fail(errors::kBadIndex, "Subscript out of range");
    return *shapes_[static_cast<std::size_t>(index - 1)];
}

// Matching ignores letter case; SetName does not keep names unique, so the first of equal names
// wins.
sheet::Shape& Shapes::Item(const std::string& name) {
    for (auto& s : shapes_)
        if (Upper(s->name_) == Upper(name)) return *s;
    Fail(errors::kBadIndex, "The item with the specified name wasn't found: " + name);
}

sheet::Shape& Shapes::AddFormControl(int type, double left, double top, double width, double height) {
    if (type != xlScrollBar) Fail(errors::kInvalidArgument, "Only scroll bars are supported as form controls");
    if (width <= 0 || height <= 0) Fail(errors::kInvalidArgument, "A form control needs a width and a height");
    auto shape = std::make_unique<sheet::Shape>();
    shape->sheet_ = sheet_;
    // One counter serves charts and scroll bars alike: a chart added first and a scroll bar next
    // are "Chart 1" and "Scroll Bar 2".
    shape->name_ = "Scroll Bar " + std::to_string(nextNumber_++);
    shape->type_ = msoFormControl;
    shape->controlType_ = type;
    shape->left_ = left;
    shape->top_ = top;
    shape->width_ = width;
    shape->height_ = height;
    shapes_.push_back(std::move(shape));
    return *shapes_.back();
}

// The chart is not owned here; the shape only points at it, and no size check is made.
sheet::Shape& Shapes::AddChart(sheet::Chart& chart, double left, double top, double width, double height) {
    auto shape = std::make_unique<sheet::Shape>();
    shape->sheet_ = sheet_;
    shape->name_ = "Chart " + std::to_string(nextNumber_++);
    shape->type_ = msoChart;
    shape->left_ = left;
    shape->top_ = top;
    shape->width_ = width;
    shape->height_ = height;
    shape->chart_ = &chart;
    shapes_.push_back(std::move(shape));
    return *shapes_.back();
}

// Every shape pointing at the chart is taken out; its chart_ is cleared so a caller still holding
// the Shape sees Chart() return nullptr.
void Shapes::Remove(const sheet::Chart& chart) {
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        if ((*it)->chart_ == &chart) {
            (*it)->chart_ = nullptr;
            removed_.push_back(std::move(*it));
            // erase returns the next element, so the loop advances by hand only in the else
            // branch.
            it = shapes_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Worksheet ----

Worksheet::Worksheet(Workbook& book, std::string name)
    : book_(&book), name_(std::move(name)), names_(*this), shapes_(*this) {}

void Worksheet::SetName(const std::string& name) {
    // Characters a sheet name may not contain; a single quote is also refused at either end.
    static const std::string kForbidden = ":\\/?*[]";
    if (name.empty() || name.size() > 31 || name.find_first_of(kForbidden) != std::string::npos ||
        name.front() == '\'' || name.back() == '\'')
        Fail(errors::kApplication, "The sheet name \"" + name + "\" is not valid");
    if (book_->SheetNameTaken(name, this))
        Fail(errors::kApplication, "A sheet named \"" + name + "\" already exists");
    name_ = name;
}

std::string Worksheet::FormulaName() const { return QuoteSheetName(name_); }

sheet::Range Worksheet::Range(const std::string& address) {
    if (const auto a = ParseA1(address)) {
        AreaRef r = *a;
        // ParseA1 leaves the row at 0 when the reference has none, as in a column reference; such
        // a reference spans rows 1 to kMaxRows, and the same holds for columns.
        if (r.first.row == 0) {
            r.first.row = 1;
            r.last.row = kMaxRows;
        }
        if (r.first.column == 0) {
            r.first.column = 1;
            r.last.column = kMaxColumns;
        }
        return sheet::Range(*this, r.first.row, r.first.column, r.last.row, r.last.column);
    }
    // A name of this sheet that refers to a plain block of cells.
    if (sheet::Name* n = names_.Find(ScopedNamePart(*this, address))) {
        // substr(1) drops the leading "=", and any sheet prefix goes with the last '!'; the rest
        // is resolved again as plain A1 text, so a name referring to anything else reaches the
        // failure below.
        std::string f = n->RefersTo().substr(1);
        if (const auto bang = f.rfind('!'); bang != std::string::npos) f = f.substr(bang + 1);
        if (ParseA1(f)) return Range(f);
    }
    Fail(errors::kApplication, "Method 'Range' of object '_Worksheet' failed: \"" + address + "\"");
}

sheet::Range Worksheet::Range(const std::string& from, const std::string& to) {
    // The result is the smallest block holding both: "C3" and "A1:B5" give rows 1 to 5 and columns
    // 1 to 3, that is A1:C5.
    const sheet::Range a = Range(from);
    const sheet::Range b = Range(to);
    return sheet::Range(*this, std::min(a.Row(), b.Row()), std::min(a.Column(), b.Column()),
                        std::max(a.LastRow(), b.LastRow()), std::max(a.LastColumn(), b.LastColumn()));
}

sheet::Range Worksheet::Cells(int row, int column) { return sheet::Range(*this, row, column, row, column); }
sheet::Range Worksheet::Rows(int row) { return sheet::Range(*this, row, 1, row, kMaxColumns); }
sheet::Range Worksheet::Columns(int column) { return sheet::Range(*this, 1, column, kMaxRows, column); }

void Worksheet::Select() {}

// Reading never creates a cell; a cell never written gives nullptr.
const Cell* Worksheet::CellAt(int row, int column) const {
    const auto it = cells_.find({row, column});
    return it == cells_.end() ? nullptr : &it->second;
}

Cell& Worksheet::CellRef(int row, int column) {
    CheckCell(row, column);
    if (streamed_.next && row >= streamed_.firstRow)
        Fail(errors::kApplication, "Row " + std::to_string(row) + " is written from the streamed rows");
    // operator[] creates an empty, unformatted cell on first use, so CellRef is for writing.
    return cells_[{row, column}];
}

std::optional<double> Worksheet::ColumnWidth(int column) const {
    const auto it = columnWidths_.find(column);
    if (it == columnWidths_.end()) return std::nullopt;
    return it->second;
}

void Worksheet::SetColumnWidth(int column, double characters) {
    // Only the column is checked; row 1 just satisfies CheckCell. A negative width removes the
    // entry, restoring the default, and widths above 255 characters are cut to 255.
    CheckCell(1, column);
    if (characters < 0)
        columnWidths_.erase(column);
    else
        columnWidths_[column] = std::min(255.0, characters);
}

// Every row is taken as 15 points; no row heights are stored.
double Worksheet::RowHeight(int) const { return 15.0; }

double Worksheet::ColumnWidthPoints(int column) const {
    // Example: the default 8.43 characters gives floor(59.01 + 0.5) + 5 = 64 pixels, 48 points;
    // half a character gives floor(6.5) = 6 pixels, 4.5 points.
    const double chars = ColumnWidth(column).value_or(8.43);
    // Width in pixels of the default font (7 pixels a character plus 5 of padding), 3/4 point a pixel.
    const double pixels = chars < 1 ? std::floor(chars * 12 + 0.5) : std::floor(chars * 7 + 0.5) + 5;
    return pixels * 0.75;
}

}  // namespace sheet
