/*
 * Holds the grid's text cells and column widths; every change stamps a new revision that a view
 * can compare to decide when to redraw.
 */
#include "desk/scanner/ScanGrid.h"

#include <algorithm>

namespace desk::scanner {

namespace {
constexpr int kDefaultWidthTwips = 960;
}

// Revisions count across all grids, so a fresh grid never repeats the
// revision of the one it replaces.
void ScanGrid::touch() {
    static unsigned counter = 0;
    revision_ = ++counter;
}

ScanGrid::ScanGrid() {
    // Columns first: setRows gives each new row columns_ cells, so this order yields a 2 by 2
    // grid.
    setColumns(2);
    setRows(2);
}

void ScanGrid::setRows(int rows) {
    touch();
    // Existing rows keep their cells; a negative count empties the grid.
    cells_.resize(static_cast<std::size_t>(std::max(rows, 0)), std::vector<std::string>(static_cast<std::size_t>(columns_)));
}

void ScanGrid::setColumns(int columns) {
    touch();
    columns_ = std::max(columns, 0);
    for (auto& row : cells_) row.resize(static_cast<std::size_t>(columns_));
    // Widths already set are kept, and new columns get the default width.
    widths_.resize(static_cast<std::size_t>(columns_), kDefaultWidthTwips);
}

void ScanGrid::setText(int row, int column, std::string text) {
    // An out-of-range cell changes nothing, not even the revision.
    if (row < 0 || row >= rows() || column < 0 || column >= columns_) return;
    touch();
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
}

const std::string& ScanGrid::text(int row, int column) const {
    // Out-of-range reads return this shared empty string, so a reference can still be given.
    static const std::string empty;
    if (row < 0 || row >= rows() || column < 0 || column >= columns_) return empty;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ScanGrid::setColumnWidth(int column, int twips) {
    if (column < 0 || column >= columns_) return;
    touch();
    widths_[static_cast<std::size_t>(column)] = twips;
}

int ScanGrid::columnWidth(int column) const {
    if (column < 0 || column >= columns_) return 0;
    return widths_[static_cast<std::size_t>(column)];
}

} // namespace desk::scanner
