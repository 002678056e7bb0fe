/*
 * Sets up the scan export for the desktop: options that aim at the documents folder and open the
 * saved file, and a handler that runs ExportScanGrid with them.
 */
#include "desk/scanner/DesktopScanExport.h"

#include "desk/app/Folders.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

namespace desk::scanner {

ScanExportOptions DesktopScanExportOptions() {
    ScanExportOptions options;
    options.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    // Qt gives an empty path when there is no documents location, so the shared documents folder
    // is used instead.
    if (options.folder.empty()) options.folder = CommonDocumentsFolder();
    options.openFile = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    return options;
}

std::function<bool(const ScanGrid&)> ScanExportHandler(ui::Prompter& prompter, ScanExportOptions options) {
    // The prompter is held by reference and must outlive the handler; the options are moved into
    // it.
    return [&prompter, options = std::move(options)](const ScanGrid& grid) {
        return ExportScanGrid(grid, options, prompter).saved;
    };
}

}  // namespace desk::scanner
