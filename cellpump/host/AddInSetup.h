#pragma once
// What the add-in workbook sets up in the spreadsheet application before it
// hands the application to the server: its command bar of nine buttons and
// its entry in the add-in list.
#include <string>
#include <vector>

namespace sheet {
class Application;
}

namespace cellpump::host {

inline constexpr const char* kToolbarName = "QUILM RV-Sheet";
inline constexpr const char* kAddInFile = "RV-SHEET.XLA";

// Creates what is missing; true when anything was added.
bool EnsureAddInInstalled(sheet::Application& application, const std::string& addInFolder);

// The settings file below the common documents folder, as the installer
// leaves it: English only. An existing file is never touched. Returns the
// path, or "" with `problem` set when it cannot be made or an existing one
// cannot be read (its settings would silently fall back to defaults).
std::string EnsureSettingsFile(std::string* problem);

// Both of the above as the window's start does them: what went wrong (a
// damaged application profile, a settings file that cannot be read), in
// words, for the window to show.
std::vector<std::string> PrepareForWindow(sheet::Application& application, const std::string& addInFolder);

} // namespace cellpump::host
