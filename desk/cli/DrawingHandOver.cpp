// rvctl itself: the drawing commands and "ship" are handed over to rvctl-draw.
#include "desk/cli/DrawingCommands.h"

namespace desk::cli {

const DrawingCommands* LinkedDrawingCommands() { return nullptr; }

} // namespace desk::cli
