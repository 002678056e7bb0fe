/*
 * Binds the SettingDevice command to running a settings dialog modally; the dialog is fetched from
 * its source each time the command runs.
 */
#include "desk/panel/PlugSettingDialog.h"

#include "desk/panel/PanelDialog.h"
#include "desk/settings/SettingDialog.h"

namespace desk::panel {

void PlugSettingDialog(PanelDialog& panel, std::function<settings::SettingDialog&()> dialog) {
    panel.setCommandHandler(PanelCommand::SettingDevice, [dialog] { dialog().exec(); });
}

void PlugSettingDialog(PanelDialog& panel, settings::SettingDialog& dialog) {
    PlugSettingDialog(panel, [&dialog]() -> settings::SettingDialog& { return dialog; });
}

} // namespace desk::panel
