#include "platform/sheet/AutomationError.h"
#include "platform/sheet/FileLock.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/XlsxWriter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <system_error>

namespace sheet {

std::string WorkbookLockPath(const std::string& path) {
    // One lock file per workbook, named after its real path so that every
    // program saving it meets the same lock whatever it calls the path, and
    // kept in the user's runtime folder rather than beside the workbook.
    std::error_code ec;
    std::filesystem::path target = std::filesystem::absolute(path, ec);
    const std::filesystem::path parent = std::filesystem::weakly_canonical(target.parent_path(), ec);
    if (!ec) target = parent / target.filename();
    std::filesystem::path folder;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run && std::filesystem::path(run).is_absolute())
        folder = std::filesystem::path(run) / "rvbench-locks";
    else {
        // A TMPDIR that names no folder falls back to /tmp rather than failing the save.
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec || temp.empty()) temp = "/tmp";
        folder = temp / ("rvbench-locks-" + std::to_string(::getuid()));
    }
    std::filesystem::create_directories(folder, ec);
    const std::uint64_t hash = std::hash<std::string>{}(target.string());
    char name[40];
    std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
    return (folder / name).string();
}

void Workbook::SaveAs(const std::string& path, const SaveOptions& options) {
    if (path.empty()) Fail(errors::kFileAccess, "No file name to save the workbook as");
    std::error_code pathError;
    const std::filesystem::path target = std::filesystem::absolute(path, pathError);
    if (pathError) Fail(errors::kFileAccess, "Cannot save " + path + ": " + pathError.message());
    std::error_code folderError;
    if (!std::filesystem::is_directory(target.parent_path(), folderError)) {
        const bool missing = !folderError || folderError == std::errc::no_such_file_or_directory ||
                             folderError == std::errc::not_a_directory;
        Fail(errors::kFileAccess, "Cannot save " + target.string() + ": the folder " + target.parent_path().string() +
                                      (missing ? std::string(" does not exist")
                                               : " cannot be reached (" + folderError.message() + ")"));
    }
    if (::access(target.parent_path().c_str(), W_OK) != 0)
        Fail(errors::kFileAccess, "Cannot save " + target.string() + ": the folder " + target.parent_path().string() +
                                      " cannot be written to");
    FileLock lock(WorkbookLockPath(target.string()));
    std::string error;
    bool busy = false;
    if (!lock.TryLock(&error, &busy))
        Fail(errors::kFileAccess, "Cannot save " + target.string() + ": " +
                                      (busy ? "another program is writing it" : error));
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
    // The lock file stays: removing it would let a program that opened it
    // and a newcomer on a new one both think they hold the lock.
}

}  // namespace sheet
