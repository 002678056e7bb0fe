#pragma once
// The scan export as the desktop runs it: into the user's documents folder,
// opened with the desktop's program for .xlsx files.
#include "desk/scanner/ScanExport.h"

#include <functional>

namespace desk::scanner {

// The user's documents folder (the desktop's own, ~/Documents unless the
// user's folder settings say otherwise) and QDesktopServices to open the file.
ScanExportOptions DesktopScanExportOptions();

// The handler for ScannerDialog::setExportHandler: true once the workbook is saved.
std::function<bool(const ScanGrid&)> ScanExportHandler(ui::Prompter& prompter,
                                                       ScanExportOptions options = DesktopScanExportOptions());

}  // namespace desk::scanner
