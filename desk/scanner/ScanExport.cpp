/*
 * Saves the scan grid as a new workbook named from the current local time, then asks the desktop
 * to open it. Choosing the path, making the folder, filling the workbook and saving it run in one
 * try block, so any exception becomes a single error message and an unsaved result. Only a saved
 * workbook reaches openFile, and a failed open is only a warning.
 */
#include "desk/scanner/ScanExport.h"

#include "platform/sheet/AutomationError.h"
#include "platform/sheet/GridWorkbook.h"

#include <ctime>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace desk::scanner {

namespace {

// Throws when the time cannot be converted, which ExportScanGrid's std::exception handler turns
// into a message.
std::tm LocalTime(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr)
        throw std::runtime_error("the clock's time cannot be read as a local date, so the workbook has no name");
    return local;
}

}  // namespace

ScanExportResult ExportScanGrid(const ScanGrid& grid, const ScanExportOptions& options, ui::Prompter& prompter) {
    ScanExportResult result;
    // Nothing that goes wrong here may end the program: the grid stays in the
    // dialog and the user is told which file failed and why.
    const auto tellFailure = [&](const std::string& reason) {
        // Before the path is chosen the failure is placed at the folder; a reason that already
        // names the place is not prefixed with it again.
        const std::string where = result.path.empty() ? "the folder " + options.folder : result.path;
        prompter.tell("The scan could not be saved as a workbook.\n" +
                          (reason.find(where) == std::string::npos ? where + ": " + reason : reason),
                      {}, ui::PromptIcon::Error);
    };
    try {
        const std::tm at = LocalTime(options.now ? options.now() : std::chrono::system_clock::now());
        // tm_year counts from 1900 and tm_mon from 0, hence the shifts.
        result.path = sheet::DatedWorkbookPath(options.folder, "Scan", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday,
                                               at.tm_hour, at.tm_min, at.tm_sec);
        // A documents folder that was never made is made now.
        std::error_code made;
        // The error_code form reports instead of throwing; a folder that already exists is no
        // error.
        std::filesystem::create_directories(options.folder, made);
        if (made)
            sheet::Fail(sheet::errors::kFileAccess, "Cannot save " + result.path + ": the folder " + options.folder +
                                                        " cannot be made (" + made.message() + ")");
        sheet::Application app{sheet::ApplicationOptions{options.profile, "16.0"}};
        sheet::Workbook& book = app.Workbooks().Add();
        sheet::CopyGridToWorkbook(grid.cells(), book);
        book.SaveAs(result.path);
        // Set only after SaveAs returns, so every earlier throw leaves saved false.
        result.saved = true;
    } catch (const sheet::AutomationError& e) {
        tellFailure(e.description());
        return result;
    } catch (const std::exception& e) {
        tellFailure(e.what());
        return result;
    }
    // An empty openFile counts as a failed open and gets the warning.
    result.opened = options.openFile && options.openFile(result.path);
    if (!result.opened)
        prompter.tell("The scan was saved as\n" + result.path +
                          "\nbut no program to open .xlsx files could be started; open it from there.",
                      {}, ui::PromptIcon::Warning);
    return result;
}

}  // namespace desk::scanner
