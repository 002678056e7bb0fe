/*
 * Installs panel command handlers that run the console modally and build a new About dialog for
 * each request.
 */
#include "desk/tools/PlugToolDialogs.h"

#include "desk/panel/PanelDialog.h"
#include "desk/tools/AboutDialog.h"
#include "desk/tools/ConsoleDialog.h"

namespace desk::tools {

void PlugToolDialogs(panel::PanelDialog& panel, std::function<ConsoleDialog&()> console) {
    // console() is called each time the command is given, so the source can create the dialog on
    // demand.
    panel.setCommandHandler(panel::PanelCommand::CommandControl, [console] { console().exec(); });
    panel.setCommandHandler(panel::PanelCommand::About, [&panel] {
        AboutDialog about(&panel);
        about.exec();
    });
}

void PlugToolDialogs(panel::PanelDialog& panel, ConsoleDialog& console) {
    PlugToolDialogs(panel, [&console]() -> ConsoleDialog& { return console; });
}

} // namespace desk::tools
