#pragma once
// Puts the Setting Device dialog behind the panel's "Setting Device" menu
// item and "Set Device" toolbar button. The dialog must have been built on
// the panel's own auto-range flags, which the panel's range text reads; with
// a `dialog` source it is asked for when the command is first given.
#include <functional>

namespace desk::settings {
class SettingDialog;
}

namespace desk::panel {

class PanelDialog;

void PlugSettingDialog(PanelDialog& panel, std::function<settings::SettingDialog&()> dialog);
void PlugSettingDialog(PanelDialog& panel, settings::SettingDialog& dialog);

} // namespace desk::panel
