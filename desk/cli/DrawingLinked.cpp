// The drawing commands and "ship" run in this program.
#include "desk/cli/DrawingCommands.h"
#include "desk/cli/RvctlCommands.h"
#include "desk/cli/RvctlExportWorkbook.h"

namespace desk::cli {

const DrawingCommands* LinkedDrawingCommands() {
    static const DrawingCommands linked{CommandChart, CommandExportWorkbook, CommandShip};
    return &linked;
}

} // namespace desk::cli
