#pragma once
// "rvctl export N FILE.xlsx": a record written as a spreadsheet workbook.
#include "desk/cli/RvctlCommands.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace desk::cli {

// Whether the arguments of "export" name a workbook (FILE ends in ".xlsx",
// any letter case); other exports go to the text export.
bool IsWorkbookExport(const std::vector<std::string>& args);

int CommandExportWorkbook(const Options& options, const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err);

}  // namespace desk::cli
