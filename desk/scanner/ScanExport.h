#pragma once
// Out_2_Exl: the result grid written into a new workbook, saved under a dated
// name ("Scan YYYY-MM-DD HH-MM-SS.xlsx", never over an earlier file) in the
// user's documents folder, then handed to the desktop's program for .xlsx
// files so the user has it open. A workbook that no program opens is still
// saved, and the user is told where; a failed save names the file and why.
#include "desk/scanner/ScanGrid.h"
#include "platform/ui/Prompter.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace desk::scanner {

struct ScanExportOptions {
    // Where the workbook goes; created when missing.
    std::string folder;
    // Opens the saved file with the program the desktop has for it; false
    // when none could be started.
    std::function<bool(const std::string& path)> openFile;
    // The moment that names the file (local time).
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
    // The spreadsheet application's profile; empty: the default one (an
    // export only names it, never writes it).
    std::filesystem::path profile;
};

struct ScanExportResult {
    std::string path;     // the workbook's file, empty when none was chosen
    bool saved = false;
    bool opened = false;
};

// Writes, saves and opens; every outcome other than "saved and opened" is
// told through `prompter`.
ScanExportResult ExportScanGrid(const ScanGrid& grid, const ScanExportOptions& options, ui::Prompter& prompter);

}  // namespace desk::scanner
