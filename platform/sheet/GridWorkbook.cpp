/*
 * Writes a text grid's headings and values into a workbook's first sheet through its ranges and
 * cells, and picks a dated file name that is not yet in use.
 */
#include "platform/sheet/GridWorkbook.h"

#include "platform/sheet/Address.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sheet {

void CopyGridToWorkbook(const TextGrid& grid, Workbook& book) {
    Worksheet& ws = book.Sheets().Item(1);
    // The first worksheet is fetched even when the grid is empty; an empty grid then leaves it
    // untouched.
    if (grid.empty()) return;
    // The width comes from row 0 alone: cells past it in longer rows are dropped, and column 0 is
    // never written.
    const std::size_t columns = grid[0].size();
    for (std::size_t j = 1; j < columns; ++j) {
        const std::string cell = ColumnLetters(static_cast<int>(j)) + "1";
        Range heading = ws.Range(cell, cell);
        heading.SetValue(grid[0][j]);
        heading.Font().SetBold(true);
        heading.SetVerticalAlignment(xlCenter);
    }
    // AutoFit runs before the data rows are written, so the widths fit the headings. With 4 grid
    // columns the range is "A1:C1".
    if (columns > 1) ws.Range("A1", ColumnLetters(static_cast<int>(columns - 1)) + "1").EntireColumn().AutoFit();
    for (std::size_t i = 1; i < grid.size(); ++i)
        for (std::size_t j = 1; j < grid[i].size() && j < columns; ++j)
            ws.Cells(static_cast<int>(i + 1), static_cast<int>(j)).SetValue(grid[i][j]);
}

std::string DatedWorkbookPath(const std::string& folder, const std::string& prefix, int year, int month, int day,
                              int hour, int minute, int second) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", year, month, day, hour, minute, second);
    const std::string base = (std::filesystem::path(folder) / (prefix + stamp)).string();
    std::string path = base + ".xlsx";
    // A folder that cannot be looked into (a symlink loop, no permission)
    // ends the search at the first name: saving there reports the reason.
    std::error_code ec;
    // Numbering starts at " (2)". An error while checking ends the search and keeps the current
    // name.
    for (int n = 2; std::filesystem::exists(path, ec) && !ec; ++n) path = base + " (" + std::to_string(n) + ").xlsx";
    return path;
}

}  // namespace sheet
