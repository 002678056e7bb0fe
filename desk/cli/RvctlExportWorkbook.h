#pragma once
// "rvctl export N FILE.xlsx": a record written as a spreadsheet workbook.
#include "desk/cli/DrawingCommands.h"
#include "desk/cli/RvctlCommands.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace desk::cli {

int CommandExportWorkbook(const Options& options, const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err);

}  // namespace desk::cli
