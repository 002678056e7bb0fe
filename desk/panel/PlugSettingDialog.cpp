#include "desk/panel/PlugSettingDialog.h"

#include "desk/panel/PanelDialog.h"
#include "desk/settings/SettingDialog.h"

namespace desk::panel {

void PlugSettingDialog(PanelDialog& panel, settings::SettingDialog& dialog) {
    panel.setCommandHandler(PanelCommand::SettingDevice, [&dialog] { dialog.exec(); });
}

} // namespace desk::panel
