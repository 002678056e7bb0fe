// The drawing commands run in this program.
#include "desk/cli/DrawingCommands.h"
#include "desk/cli/RvctlExportWorkbook.h"

namespace desk::cli {

const DrawingCommands* LinkedDrawingCommands() {
    static const DrawingCommands linked{CommandChart, CommandExportWorkbook};
    return &linked;
}

} // namespace desk::cli
