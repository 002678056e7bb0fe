#pragma once
// How wide a cell's shown text is, in characters of the default font, for
// fitting column widths.
#include "platform/sheet/Worksheet.h"

#include <string>

namespace sheet {

// The text a cell shows for its value and number format (numbers in the
// general format with up to 11 significant characters, dates and times by
// the length of their format).
std::string ShownText(const Cell& cell);
double DisplayWidth(const Cell& cell);

}  // namespace sheet
