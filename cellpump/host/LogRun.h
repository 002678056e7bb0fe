#pragma once
// A logging run from the command line: the add-in's part played by the host.
// It sets up the workbook, picks the meter, starts the server's timers and
// writes the workbook when the run ends; meanwhile every reading is in the
// run's journal, which a later run to the same workbook recovers after a crash.
#include "cellpump/Environment.h"
#include "cellpump/host/LogOptions.h"

#include <functional>
#include <ostream>

namespace sheet {
class Application;
}

namespace cellpump::host {

struct LogRunContext {
    sheet::Application* spreadsheet = nullptr;
    Environment environment;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    std::function<bool()> interrupted;   // Ctrl-C or SIGTERM seen
};

// Runs the Qt event loop until the run ends; returns the exit code
// (0 done, 1 a failure, 130/143 stopped by a signal after saving).
int RunLog(const LogOptions& options, LogRunContext& context);

} // namespace cellpump::host
