#pragma once
// Writes a workbook of the model as an .xlsx package at `path` (overwriting
// it): cells with values and formats, column widths, worksheet-scoped names
// in A1 form, charts on worksheets and chart sheets, and what libxlsxwriter
// cannot write itself (secondary value axes, scroll bars) added to the
// package afterwards. Failures are an AutomationError.
#include "platform/sheet/Workbook.h"

#include <string>

namespace sheet {

void WriteXlsx(Workbook& book, const std::string& path, const SaveOptions& options);

}  // namespace sheet
