#include "platform/sheet/AutomationError.h"
#include "platform/sheet/FileLock.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/XlsxWriter.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace sheet {

void Workbook::SaveAs(const std::string& path, const SaveOptions& options) {
    if (path.empty()) Fail(errors::kFileAccess, "No file name to save the workbook as");
    const std::filesystem::path target = std::filesystem::absolute(path);
    // The lock lives beside the workbook (hidden), so that every program
    // saving this workbook meets the same lock whatever it calls the path.
    const std::filesystem::path lockPath =
        target.parent_path() / ("." + target.filename().string() + ".lock");
    FileLock lock(lockPath.string());
    std::string error;
    if (!lock.TryLock(&error))
        Fail(errors::kFileAccess, "Cannot save " + target.string() + ": another program is writing it (" + error + ")");
    // libxlsxwriter names the package itself; a hidden temporary name in the
    // same folder makes the rename atomic and never shows a half file.
    const std::filesystem::path temp =
        target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + ".xlsx");
    try {
        WriteXlsx(*this, temp.string(), options);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        throw;
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        Fail(errors::kFileAccess, "Cannot save " + target.string() + ": " + ec.message());
    }
    fullName_ = target.string();
    name_ = target.filename().string();
    std::filesystem::remove(lockPath, ec);
}

}  // namespace sheet
