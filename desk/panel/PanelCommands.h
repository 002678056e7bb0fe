#pragma once
// The panel's commands (menu items and toolbar buttons) with their command
// numbers, the menu they sit in, and which of them can be used now.
#include <array>
#include <string_view>

namespace desk::panel {

enum class PanelCommand : int {
    ToolbarStart = 32771,
    ToolbarStop = 32772,
    SettingDevice = 32775,
    ReadingManager = 32776,   // the mode dialog
    ViewRecord = 32777,
    ChartRecord = 32778,
    MultipleReadings = 32779,
    RunStart = 32780,
    RunStop = 32781,
    CommandControl = 32782,
    ToolbarSetDevice = 32784,
    About = 32785,
    Refresh = 32786,
    SettingScan = 32788,
};

inline constexpr std::array<PanelCommand, 14> AllPanelCommands = {
    PanelCommand::ToolbarStart, PanelCommand::ToolbarStop, PanelCommand::SettingDevice,
    PanelCommand::ReadingManager, PanelCommand::ViewRecord, PanelCommand::ChartRecord,
    PanelCommand::MultipleReadings, PanelCommand::RunStart, PanelCommand::RunStop,
    PanelCommand::CommandControl, PanelCommand::ToolbarSetDevice, PanelCommand::About,
    PanelCommand::Refresh, PanelCommand::SettingScan,
};

struct MenuItemInfo {
    int menu;        // top-level menu, counted from 0
    int position;    // place in that menu, counted from 1 (separators take a place)
    PanelCommand command;
    std::string_view english;
    std::string_view name;   // widget name of the action
};

struct MenuInfo {
    std::string_view english;
    std::string_view name;
};

// A menu item's text id is its menu and position ("05" is Refresh), a menu
// title's is its menu and "0". Setting's fourth place is a separator.
inline constexpr std::array<MenuInfo, 5> PanelMenus = {{
    {"Setting", "settingMenu"}, {"Record", "recordMenu"}, {"Operation", "operationMenu"},
    {"Tool", "toolMenu"}, {"Help", "helpMenu"},
}};
inline constexpr std::array<MenuItemInfo, 11> PanelMenuItems = {{
    {0, 1, PanelCommand::SettingDevice, "Setting Device", "settingDeviceAction"},
    {0, 2, PanelCommand::ReadingManager, "Reading manager", "readingManagerAction"},
    {0, 3, PanelCommand::SettingScan, "Setting Scan", "settingScanAction"},
    {0, 5, PanelCommand::Refresh, "Refresh", "refreshAction"},
    {1, 1, PanelCommand::ViewRecord, "View Record", "viewRecordAction"},
    {1, 2, PanelCommand::ChartRecord, "Chart Record", "chartRecordAction"},
    {2, 1, PanelCommand::MultipleReadings, "Multiple Readings", "multipleReadingsAction"},
    {2, 2, PanelCommand::RunStart, "Run Start", "runStartAction"},
    {2, 3, PanelCommand::RunStop, "Run Stop", "runStopAction"},
    {3, 1, PanelCommand::CommandControl, "Command Control", "commandControlAction"},
    {4, 1, PanelCommand::About, "About", "aboutAction"},
}};

// What each command should be now (START/STOP gray and enable them) and
// whether it can be used at all: a command whose dialog is not part of the
// program yet stays disabled whatever the run state says.
class CommandStates {
public:
    CommandStates();

    void setEnabled(PanelCommand command, bool enabled) { wanted_[slot(command)] = enabled; }
    void setAvailable(PanelCommand command, bool available) { available_[slot(command)] = available; }
    bool available(PanelCommand command) const { return available_[slot(command)]; }
    // Whether the control is enabled on screen.
    bool enabled(PanelCommand command) const { return wanted_[slot(command)] && available_[slot(command)]; }
    // What the run state asks for, before availability.
    bool wanted(PanelCommand command) const { return wanted_[slot(command)]; }

private:
    static std::size_t slot(PanelCommand command);
    std::array<bool, AllPanelCommands.size()> wanted_{};
    std::array<bool, AllPanelCommands.size()> available_{};
};

} // namespace desk::panel
