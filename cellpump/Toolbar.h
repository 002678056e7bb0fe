#pragma once
// The add-in's command bar of nine buttons: their macros and tips, and the
// states that mirror a logging run. Failures are sheet::AutomationError.
#include <string>

namespace sheet {
class Application;
}

namespace cellpump {

enum class ToolbarEvent { SetApp, StartTimer, PauseTimer, Stop_Pause, StopLogging };

void ConfigureToolbar(sheet::Application& application, const std::string& toolbarName);
void ApplyToolbarState(sheet::Application& application, const std::string& toolbarName, ToolbarEvent event);

} // namespace cellpump
