#pragma once
// The commands that draw ("chart") or write workbooks ("export N FILE.xlsx")
// need the picture and workbook code (Qt GUI, libxlsxwriter), and "ship"
// needs the PostgreSQL client with its twenty-odd libraries; loading them
// alone costs more than any other command's whole run. They are linked into
// a helper program of their own, rvctl-draw, which rvctl hands such a
// command to (same arguments, same process); the other commands start
// without any of that code.
#include "desk/cli/RvctlCommands.h"

#include <string>
#include <vector>

namespace desk::cli {

using CommandFunction = int (*)(const Options&, const std::vector<std::string>&, std::ostream&, std::ostream&);

struct DrawingCommands {
    CommandFunction chart = nullptr;
    CommandFunction exportWorkbook = nullptr;
    CommandFunction ship = nullptr;
};

// The drawing commands linked into this program: rvctl-draw and programs
// linked with the whole desk_cli library have them (DrawingLinked.cpp);
// rvctl has none (DrawingHandOver.cpp) and hands them over to rvctl-draw.
const DrawingCommands* LinkedDrawingCommands();

// Whether the arguments of "export" name a workbook (FILE ends in ".xlsx",
// any letter case); other exports go to the text export.
bool IsWorkbookExport(const std::vector<std::string>& args);

// Replaces this process by rvctl-draw with `argv` (argv[0] included); returns
// only when that failed, with the reason.
std::string RunDrawingHelper(const std::vector<std::string>& argv);

} // namespace desk::cli
