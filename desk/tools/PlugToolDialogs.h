#pragma once
// Puts the command console behind the panel's "Command Control" menu item and
// the About dialog, made anew for each opening, behind "About". The panel
// applies the chosen language to itself when About closes.
namespace desk::panel {
class PanelDialog;
}

namespace desk::tools {

class ConsoleDialog;

void PlugToolDialogs(panel::PanelDialog& panel, ConsoleDialog& console);

} // namespace desk::tools
