/*
 * Gives a worksheet's rectangular block of cells its values, formats, names, addresses and
 * positions, all worked out from four sorted corner indices and the parent Worksheet. Reads look
 * only at the top-left cell through CellAt, which may find nothing, so each read has a default.
 * Writes go through ForEachCell or the same split in Font::SetBold: a whole-row or whole-column
 * range touches only cells already stored, and any other range creates each cell with CellRef.
 * Font holds a copy of its Range and uses the same corners.
 */
#include "platform/sheet/Range.h"

#include "platform/sheet/Address.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/CellText.h"
#include "platform/sheet/Worksheet.h"

#include <algorithm>
#include <cctype>

namespace sheet {

bool Font::Bold() const {
    // Like every read here, only the top-left cell counts, and a cell never stored reads as not
    // bold.
    const Cell* c = range_.Parent().CellAt(range_.Row(), range_.Column());
    return c && c->format.bold;
}

void Font::SetBold(bool bold) {
    Worksheet& s = range_.Parent();
    // Whole lines would create every cell of each line through CellRef, so only stored cells
    // inside the bounds change and no new cell is made.
    if (range_.IsEntireColumn() || range_.IsEntireRow()) {
        for (auto& [key, cell] : s.StoredCells())
            if (key.first >= range_.Row() && key.first <= range_.LastRow() && key.second >= range_.Column() &&
                key.second <= range_.LastColumn())
                cell.format.bold = bold;
        return;
    }
    for (int r = range_.Row(); r <= range_.LastRow(); ++r)
        for (int c = range_.Column(); c <= range_.LastColumn(); ++c) s.CellRef(r, c).format.bold = bold;
}

sheet::Font Range::Font() const { return sheet::Font(*this); }

// The corners are sorted first, so Range(s, 5, 3, 2, 1) covers rows 2 to 5 and columns 1 to 3; the
// two CheckCell calls then check the sorted corners.
Range::Range(Worksheet& sheet, int row1, int column1, int row2, int column2)
    : sheet_(&sheet), row1_(std::min(row1, row2)), column1_(std::min(column1, column2)),
      row2_(std::max(row1, row2)), column2_(std::max(column1, column2)) {
    CheckCell(row1_, column1_);
    CheckCell(row2_, column2_);
}

// A range spanning the whole sheet is both an entire column and an entire row; Address and
// AddressR1C1 test entire column first.
bool Range::IsEntireColumn() const { return row1_ == 1 && row2_ == kMaxRows; }
bool Range::IsEntireRow() const { return column1_ == 1 && column2_ == kMaxColumns; }

namespace {
// Whole rows or columns hold only the cells already stored: a value set on
// them touches those, as a format set on a column would in the real program.
template <class Fn>
void ForEachCell(Worksheet& s, int r1, int c1, int r2, int c2, bool wholeLines, Fn&& fn) {
    // In this path fn only gets cells that already exist, so nothing is added to StoredCells while
    // it is being walked.
    if (wholeLines) {
        for (auto& [key, cell] : s.StoredCells())
            if (key.first >= r1 && key.first <= r2 && key.second >= c1 && key.second <= c2) fn(cell);
        return;
    }
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) fn(s.CellRef(r, c));
}
}  // namespace

Variant Range::Value() const {
    const Cell* c = sheet_->CellAt(row1_, column1_);
    return c ? c->value : Variant();
}

void Range::SetValue(const Variant& value) {
    if (!value.IsText()) {
        SetStoredValue(value);
        return;
    }
    std::string format;
    const Variant typed = ReadTypedInput(value.text(), &format);
    // The text is read once and the same typed value goes to every cell. A format found while
    // reading, such as "h:mm" for "13:05" (value about 0.545139), goes only to cells with no
    // number format yet, so a format set earlier survives.
    ForEachCell(*sheet_, row1_, column1_, row2_, column2_, IsEntireColumn() || IsEntireRow(), [&](Cell& cell) {
        cell.value = typed;
        if (!format.empty() && cell.format.numberFormat.empty()) cell.format.numberFormat = format;
    });
}

// Unlike SetValue, a text such as "1.5" stays text here.
void Range::SetStoredValue(const Variant& value) {
    ForEachCell(*sheet_, row1_, column1_, row2_, column2_, IsEntireColumn() || IsEntireRow(),
                [&](Cell& cell) { cell.value = value; });
}

std::string Range::Text() const { return FormattedText(Value(), NumberFormat()); }

std::string Range::NumberFormat() const {
    const Cell* c = sheet_->CellAt(row1_, column1_);
    // An empty stored format stands for General, so a missing cell and an unformatted cell both
    // give "General".
    return c && !c->format.numberFormat.empty() ? c->format.numberFormat : "General";
}

void Range::SetNumberFormat(const std::string& format) {
    // "General" is stored as empty to match NumberFormat's default, so it reads back as "General";
    // the comparison is case-sensitive.
    const std::string stored = format == "General" ? std::string() : format;
    ForEachCell(*sheet_, row1_, column1_, row2_, column2_, IsEntireColumn() || IsEntireRow(),
                [&](Cell& cell) { cell.format.numberFormat = stored; });
}

int Range::VerticalAlignment() const {
    const Cell* c = sheet_->CellAt(row1_, column1_);
    return c ? c->format.verticalAlignment : xlBottom;
}

void Range::SetVerticalAlignment(int alignment) {
    // Checked before any cell is touched, so a refused value leaves the whole range as it was.
    if (alignment != xlCenter && alignment != xlTop && alignment != xlBottom)
        Fail(errors::kApplication, "Unable to set the VerticalAlignment property of the Range class");
    ForEachCell(*sheet_, row1_, column1_, row2_, column2_, IsEntireColumn() || IsEntireRow(),
                [&](Cell& cell) { cell.format.verticalAlignment = alignment; });
}

Range Range::EntireColumn() const { return Range(*sheet_, 1, column1_, kMaxRows, column2_); }
Range Range::EntireRow() const { return Range(*sheet_, row1_, 1, row2_, kMaxColumns); }

void Range::AutoFit() const {
    // Only whole columns may be fitted; for each column every stored cell of the sheet is scanned
    // for its widest display width.
    if (!IsEntireColumn()) Fail(errors::kApplication, "AutoFit method of Range class failed");
    for (int c = column1_; c <= column2_; ++c) {
        double widest = 0;
        for (const auto& [key, cell] : sheet_->StoredCells()) {
            if (key.second != c) continue;
            widest = std::max(widest, DisplayWidth(cell));
        }
        // A widest of 10 gives 10.71, and no width set here exceeds 255.
        if (widest > 0)
            sheet_->SetColumnWidth(c, std::min(255.0, widest + 0.71));
        else
            sheet_->SetColumnWidth(c, -1);  // back to the default width
    }
}

std::string Range::Name() const {
    // Builds the same "=Sheet!R…C…" text that SetName stores, then compares it without regard to
    // case with each name's R1C1 formula; names count from 1 and the first match wins.
    const std::string mine = "=" + sheet_->FormulaName() + "!" + AddressR1C1();
    Names& names = sheet_->Names();
    for (int i = 1; i <= names.Count(); ++i) {
        const sheet::Name& n = names.Item(i);
        std::string f = n.RefersToR1C1();
        std::string a = mine;
        std::transform(f.begin(), f.end(), f.begin(), [](unsigned char ch) { return std::toupper(ch); });
        std::transform(a.begin(), a.end(), a.begin(), [](unsigned char ch) { return std::toupper(ch); });
        if (f == a) return n.FullName();
    }
    return {};
}

void Range::SetName(const std::string& name) const {
    sheet_->Names().Add(name, "=" + sheet_->FormulaName() + "!" + AddressR1C1());
}

std::string Range::Address() const {
    auto cell = [](int r, int c) { return "$" + ColumnLetters(c) + "$" + std::to_string(r); };
    // Because entire columns are tested first, a sheet-wide range is written as columns. A single
    // whole column C gives "$C:$C", whole row 4 gives "$4:$4" and B2:D5 gives "$B$2:$D$5".
    if (IsEntireColumn()) return "$" + ColumnLetters(column1_) + ":$" + ColumnLetters(column2_);
    if (IsEntireRow()) return "$" + std::to_string(row1_) + ":$" + std::to_string(row2_);
    if (row1_ == row2_ && column1_ == column2_) return cell(row1_, column1_);
    return cell(row1_, column1_) + ":" + cell(row2_, column2_);
}

std::string Range::AddressR1C1() const {
    auto cell = [](int r, int c) { return "R" + std::to_string(r) + "C" + std::to_string(c); };
    // Unlike Address, a single whole column or row is written once: column 3 gives "C3", columns 3
    // to 5 give "C3:C5", row 2 gives "R2".
    if (IsEntireColumn())
        return column1_ == column2_ ? "C" + std::to_string(column1_)
                                    : "C" + std::to_string(column1_) + ":C" + std::to_string(column2_);
    if (IsEntireRow())
        return row1_ == row2_ ? "R" + std::to_string(row1_) : "R" + std::to_string(row1_) + ":R" + std::to_string(row2_);
    if (row1_ == row2_ && column1_ == column2_) return cell(row1_, column1_);
    return cell(row1_, column1_) + ":" + cell(row2_, column2_);
}

double Range::Top() const {
    double top = 0;
    // Sums the heights of the rows above the range, so a range starting in row 1 has Top 0 and one
    // starting in row 3 sits below rows 1 and 2.
    for (int r = 1; r < row1_; ++r) top += sheet_->RowHeight(r);
    return top;
}

double Range::Left() const {
    double left = 0;
    // Sums the widths, in points, of the columns to the left in the same way.
    for (int c = 1; c < column1_; ++c) left += sheet_->ColumnWidthPoints(c);
    return left;
}

// Selects the worksheet; the range's own cells are not selected here.
void Range::Select() const { sheet_->Select(); }

}  // namespace sheet
