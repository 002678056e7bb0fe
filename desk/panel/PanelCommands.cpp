#include "desk/panel/PanelCommands.h"

#include <algorithm>

namespace desk::panel {

CommandStates::CommandStates() {
    wanted_.fill(true);
    // The commands this panel carries out itself; the others open dialogs
    // that are made available when they are plugged in.
    for (PanelCommand c : {PanelCommand::ToolbarStart, PanelCommand::ToolbarStop, PanelCommand::RunStart,
                           PanelCommand::RunStop, PanelCommand::Refresh})
        setAvailable(c, true);
}

std::size_t CommandStates::slot(PanelCommand command) {
    const auto it = std::find(AllPanelCommands.begin(), AllPanelCommands.end(), command);
    return static_cast<std::size_t>(it - AllPanelCommands.begin());
}

} // namespace desk::panel
