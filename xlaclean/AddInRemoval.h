#pragma once
// Takes the add-in out of the spreadsheet application: deletes its command bar
// and uninstalls the add-in workbook (whose file stays on disk).
#include "platform/sheet/Application.h"

#include <memory>
#include <string>

namespace xlaclean {

inline constexpr const char* kAddInBarName = "QUILM RV-SHEET";
inline constexpr const char* kAddInFileName = "RV-SHEET.XLA";

struct RemovalCount {
    int commandBars = 0;
    int addIns = 0;
};

// Starts the spreadsheet application, invisible, on `profile` (empty: the
// user's default). Throws sheet::AutomationError naming the profile when its
// state cannot be read.
std::unique_ptr<sheet::Application> StartSpreadsheet(const std::filesystem::path& profile = {});

// Deletes every command bar named like the add-in's (any letter case) and
// uninstalls every add-in listed under the add-in's file name (any case).
// Counts the bars deleted and the add-ins that were installed.
// Failures of the application reach the caller as sheet::AutomationError.
RemovalCount RemoveAddIn(sheet::Application& application);

} // namespace xlaclean
