#include "platform/files/OutputFile.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookLock.h"
#include "platform/sheet/XlsxWriter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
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
    // A FIFO, a device, a folder or a link at the name is named as what it
    // is, before the lock or any file is made.
    if (std::string wrong = files::OutputTargetProblem(target.string()); !wrong.empty())
        Fail(errors::kFileAccess, "Cannot save " + wrong);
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
    // A program that holds the workbook's lock for a longer work (a logging
    // run) saves under it; any other save takes it for the time it writes.
    std::optional<WorkbookLock> lock;
    if (!WorkbookLock::HeldHere(target.string())) {
        lock.emplace(target.string());
        if (!lock->held()) Fail(errors::kFileAccess, "Cannot save " + target.string() + ": " + lock->problem());
    }
    // libxlsxwriter fills the temporary file by its name; it takes the
    // workbook's name only once complete.
    std::string error;
    files::OutputFile out;
    if (!out.open(target.string(), &error)) Fail(errors::kFileAccess, "Cannot save " + error);
    SaveOptions writing = options;
    std::int64_t lastDone = 0, lastTotal = 0;
    if (options.progress)
        writing.progress = [&](std::int64_t done, std::int64_t total) {
            lastDone = done;
            lastTotal = total;
            return options.progress(done, total);
        };
    WriteXlsx(*this, out.temporaryPath(), writing);
    // A cancel that came while the package was written still counts.
    if (options.progress && !options.progress(lastDone, lastTotal))
        Fail(errors::kApplication, "Saving " + target.string() + " was cancelled");
    if (!out.commit(&error)) Fail(errors::kFileAccess, "Cannot save " + error);
    fullName_ = target.string();
    name_ = target.filename().string();
}

}  // namespace sheet
