#pragma once
// A results grid (row 0 the headings, column 0 the row numbers) copied into
// a new workbook the way the scan export maps it: grid column j (j >= 1) to
// worksheet column j, grid row i to worksheet row i + 1, the headings bold
// and centred vertically with their columns fitted to them, and every other
// cell entered as typed input (numbers become numbers, "OVLD" stays text).
#include "platform/sheet/Application.h"

#include <string>
#include <vector>

namespace sheet {

using TextGrid = std::vector<std::vector<std::string>>;

// Fills the first worksheet of `book`.
void CopyGridToWorkbook(const TextGrid& grid, Workbook& book);

// "<prefix> YYYY-MM-DD HH-MM-SS.xlsx" in `folder`, with " (2)", " (3)" ...
// before the extension when that name is taken.
std::string DatedWorkbookPath(const std::string& folder, const std::string& prefix, int year, int month, int day,
                              int hour, int minute, int second);

}  // namespace sheet
