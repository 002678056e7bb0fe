#pragma once
// Puts the command console behind the panel's "Command Control" menu item and
// the About dialog, made anew for each opening, behind "About". The panel
// applies the chosen language to itself when About closes. With a `console`
// source the console is asked for when the command is first given.
#include <functional>

namespace desk::panel {
class PanelDialog;
}

namespace desk::tools {

class ConsoleDialog;

void PlugToolDialogs(panel::PanelDialog& panel, std::function<ConsoleDialog&()> console);
void PlugToolDialogs(panel::PanelDialog& panel, ConsoleDialog& console);

} // namespace desk::tools
