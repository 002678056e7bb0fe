/*
 * Implements the server object's life cycle and a thin layer of forwarding calls; discovery and
 * the late-bound table live elsewhere. Settings and language calls each build a temporary Settings
 * over the module state and the environment. Logging, timer and chart calls each build a temporary
 * Logging over the same two objects plus the address of retcount. The module state is what ties
 * these calls together: SetApp records the spreadsheet application in it, and SetSheet records the
 * worksheet that the chart code refuses to run without.
 */
#include "cellpump/Application.h"

#include "cellpump/Logging.h"
#include "cellpump/Settings.h"
#include "cellpump/Toolbar.h"
#include "platform/sheet/Application.h"

#include <cmath>

namespace cellpump {

// The constructor overwrites the language, logging flag, toolbar name and message title in the
// module state that ModuleState::ForThisThread returns. The device table starts with 256 empty
// rows, and models_ holds the identity strings that discovery matches against.
Application::Application(Environment environment)
    : env_(std::move(environment)), module_(ModuleState::ForThisThread()),
      deviceTable_(kDeviceTableRows), models_{"RV-7320", "RV-7310", "None Define"},
      settingsTail_(kSettingsTail) {
    module_->currentLanguage = "English(U.S)";
    module_->logging.running = false;
    module_->toolbarName = "QUILM RV-Sheet";
    module_->messageTitle = "QUILM RV-Sheet";
}

// The timer is killed only when an id is set and a timer service exists, but the id is zeroed in
// every case. RMClose then closes the three resource managers.
Application::~Application() {
    if (module_->logging.timerId != 0 && env_.timers) env_.timers->Kill(module_->logging.timerId);
    module_->logging.timerId = 0;
    RMClose();
}

// A fresh Logging is built on every call from the module state, the environment and the address of
// retcount; none of it is kept between calls.
Logging Application::logging() { return Logging(*module_, env_, &retcount); }

void Application::SetApp(sheet::Application& application) {
    module_->application = &application;
    ConfigureToolbar(application, module_->toolbarName);
    // The number that ReadingNumber gives for the version text is truncated toward zero, e.g. 16.7
    // becomes major version 16.
    module_->majorVersion = static_cast<short>(std::trunc(ReadingNumber(application.Version())));
    // Logging restarts at row 2, the row where the chart formulas' OFFSET(…!R2C1…) ranges begin.
    module_->logging.row = 2;
}

void Application::SetSheet(const DispatchValue& ExcelSheet) {
    // Keeps a pointer to the worksheet inside the argument. Until this has been called, the chart
    // code fails with an "Object variable … not set" automation error.
    module_->logging.worksheet = &ExcelSheet.ToObject<sheet::Worksheet>("a worksheet");
}

void Application::ShowHelp(const std::string& sPath) {
    // Without an openHelp handler in the environment, the request is silently dropped.
    if (env_.openHelp) env_.openHelp(sPath);
}

// Each settings call builds its own Settings over the same module state and environment, so the
// calls share nothing except that state.
std::string Application::GetINI() { return Settings(*module_, env_).GetINI(); }
int Application::GetLanguageCount() { return Settings(*module_, env_).GetLanguageCount(); }
std::string Application::GetLanguage(int m_Index) { return Settings(*module_, env_).GetLanguage(m_Index); }
void Application::SetLanguage(int m_Index) { Settings(*module_, env_).SetLanguage(m_Index); }
std::string Application::GetIdText(const std::string& id) { return Settings(*module_, env_).GetIdText(id); }
std::string Application::LoadSetting(const std::string& val1, const std::string& val2) {
    return Settings(*module_, env_).LoadSetting(val1, val2);
}
void Application::SaveSetting1(const std::string& val1, const std::string& val2) {
    Settings(*module_, env_).SaveSetting1(val1, val2);
}
void Application::SaveSetting() { Settings(*module_, env_).SaveSetting(); }

void Application::StartTimer(int m_Interval) { logging().StartTimer(m_Interval); }
void Application::PauseTimer() { logging().PauseTimer(); }
void Application::Stop_Pause() { logging().Stop_Pause(); }
void Application::StopTimer() { logging().StopTimer(); }
void Application::SetNumberOfReading(int m_count) { logging().SetNumberOfReading(m_count); }
void Application::SetAtTime(const std::string& var) { logging().SetAtTime(var); }
void Application::SetBegin(int iVal) { logging().SetBegin(iVal); }
void Application::SetTerimnatingUpon(int iVal) { logging().SetTerimnatingUpon(iVal); }
void Application::SetStopTime(const std::string& StopHour, const std::string& StopMin, const std::string& StopSec) {
    logging().SetStopTime(StopHour, StopMin, StopSec);
}
// The public wkSesn is passed on as the working session recorded for the chart.
void Application::AddChart(short val1, bool val2) { logging().AddChart(val1, val2, wkSesn); }

} // namespace cellpump
