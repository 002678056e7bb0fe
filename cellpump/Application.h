#pragma once
// The server object the add-in creates ("CellPump.Application"): it finds the
// meters, logs readings into the worksheet, builds the logging chart, switches
// the add-in's buttons and serves its settings and language texts. Members
// keep their published names; Invoke calls them late-bound by name or by
// dispatch identifier, as the add-in does.
#include "cellpump/DispatchValue.h"
#include "cellpump/Environment.h"
#include "cellpump/ModuleState.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace cellpump {

inline constexpr int kDeviceTableRows = 256;
using DeviceRow = std::array<std::string, 4>;  // identity, resource, session, manager

class Application {
public:
    explicit Application(Environment environment);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Public properties.
    ViSession wkSesn = 0;
    short m_DevCount = 0;
    ViFindList fList = 0;
    ViSession dfltRM = 0;
    std::string m_IDNbuff;
    std::string m_IDNAddr;
    ViSession m_IDNSesn = 0;
    ViSession sesn = 0;
    ViInt32 retcount = 0;
    double USBRM = 0;
    double GPIBRM = 0;
    double TCPIPRM = 0;

    // Settings, language and help.
    void SetApp(sheet::Application& application);
    short GetExlVersion() const { return module_->majorVersion; }
    void SetSheet(const DispatchValue& ExcelSheet);
    void SetWorkbooksName(const std::string& sName) { module_->workbookName = sName; }
    void ShowHelp(const std::string& sPath);
    std::string GetINI();
    int GetLanguageCount();
    std::string GetLanguage(int m_Index);
    void SetLanguage(int m_Index);
    std::string GetIdText(const std::string& id);
    std::string LoadSetting(const std::string& val1, const std::string& val2);
    void SaveSetting1(const std::string& val1, const std::string& val2);
    void SaveSetting();

    // Discovery.
    void FindDevice();
    void FindRsrc(const std::string& add0, const std::string& add1);
    void GetDevSesn(int nList, ViSession rm, const std::string& rsrcName);
    void GetIDN(short i);
    void RMClose();
    const std::vector<DeviceRow>& DeviceTable() const { return deviceTable_; }

    // Logging, chart and toolbar.
    void StartTimer(int m_Interval);
    void PauseTimer();
    void Stop_Pause();
    void StopTimer();
    void SetNumberOfReading(int m_count);
    void SetAtTime(const std::string& var);
    void SetBegin(int iVal);
    void SetTerimnatingUpon(int iVal);
    void SetStopTime(const std::string& StopHour, const std::string& StopMin, const std::string& StopSec);
    void AddChart(short val1, bool val2);

    // Late-bound calls. A property is read with no arguments and written with
    // one when `put` is set. Unknown names and identifiers are automation errors.
    DispatchValue Invoke(const std::string& name, const std::vector<DispatchValue>& arguments = {}, bool put = false);
    DispatchValue Invoke(int dispid, const std::vector<DispatchValue>& arguments = {}, bool put = false);
    static int DispatchId(const std::string& name);  // -1 when unknown

    ModuleState& Module() { return *module_; }
    const std::string& SettingsPathTail() const { return settingsTail_; }

private:
    class Logging logging();

    Environment env_;
    std::shared_ptr<ModuleState> module_;
    std::vector<DeviceRow> deviceTable_;
    std::array<std::string, 3> models_;
    std::string settingsTail_;
};

} // namespace cellpump
