#pragma once
// The result grid of the scanner dialog as text cells: row 0 holds the
// headings, column 0 the row numbers, column 1 each row's scan start time and
// the further columns one active channel each. Widths are in twips as the
// grid's layout is given; the dialog converts them to pixels.
#include <string>
#include <vector>

namespace desk::scanner {

class ScanGrid {
public:
    // Two rows and two columns, as the dialog opens.
    ScanGrid();

    int rows() const { return static_cast<int>(cells_.size()); }
    int columns() const { return columns_; }
    // Growing adds empty cells; shrinking drops the cells past the new size.
    void setRows(int rows);
    void setColumns(int columns);

    // Cells outside the grid are ignored (set) or empty (get).
    void setText(int row, int column, std::string text);
    const std::string& text(int row, int column) const;

    void setColumnWidth(int column, int twips);
    int columnWidth(int column) const;

    // Every cell, row by row; row 0 is the headings. What the scan export reads.
    const std::vector<std::vector<std::string>>& cells() const { return cells_; }

    // Changes with every change of a cell, the size or a width, so a view
    // can tell whether it must show the grid again.
    unsigned revision() const { return revision_; }

private:
    void touch();

    std::vector<std::vector<std::string>> cells_;
    std::vector<int> widths_;
    int columns_ = 0;
    unsigned revision_ = 0;
};

} // namespace desk::scanner
