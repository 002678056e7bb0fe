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
// A value written in a number format: dates and times by the format's codes
// (yyyy yy m mm d dd h hh m mm after an hour, s ss, and ".0" for tenths of a
// second), other values as ShownText writes them.
std::string FormattedText(const Variant& value, const std::string& numberFormat);
double DisplayWidth(const Cell& cell);

}  // namespace sheet
