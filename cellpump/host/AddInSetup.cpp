/*
 * Prepares the spreadsheet application and the shared settings file before the window starts.
 * EnsureAddInInstalled finds the bar by name, creating it with nine captioned buttons or topping
 * up a short bar, then registers the add-in file from the given folder and installs it if needed.
 * EnsureSettingsFile creates the settings file with a default English language line, but only when
 * no file exists; an existing file is only checked for being readable. PrepareForWindow runs both
 * and collects every failure as text instead of stopping at the first.
 */
#include "cellpump/host/AddInSetup.h"

#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"
#include "cellpump/Settings.h"
#include "platform/profile/FileIo.h"
#include "platform/profile/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>

namespace cellpump::host {
namespace {

// Captions in button order. They are used both for a new bar and for the buttons missing from a
// short one.
const char* const kCaptions[9] = {"About", "Connect", "Files", "Set up", "Measure", "Charts", "START", "PAUSE", "STOP"};

} // namespace

bool EnsureAddInInstalled(sheet::Application& application, const std::string& addInFolder) {
    bool added = false;
    auto bars = application.CommandBars();
    bool hasBar = true;
    // Item throws when no bar has this name, and that is how a missing bar is detected.
    try {
        bars.Item(kToolbarName);
    } catch (const sheet::AutomationError&) {
        hasBar = false;
    }
    if (!hasBar) {
        auto bar = bars.Add(kToolbarName);
        for (const char* caption : kCaptions) bar.Controls().Add(caption);
        added = true;
    } else {
        auto controls = bars.Item(kToolbarName).Controls();
        // Adds only the missing buttons, from the current count up to nine. A bar with 6 buttons
        // gets captions 6 to 8 ("START", "PAUSE", "STOP"). The increment sets added only after at
        // least one button was added. A bar with nine or more buttons is left alone.
        for (int n = controls.Count(); n < 9; ++n, added = true) controls.Add(kCaptions[n]);
    }
    auto addIn = application.AddIns().Add(addInFolder + "/" + kAddInFile);
    if (!addIn.Installed()) {
        addIn.SetInstalled(true);
        added = true;
    }
    return added;
}

std::string EnsureSettingsFile(std::string* problem) {
    const std::string folder = CommonDocumentsFolder();
    // A relative folder is refused as well as an empty one, so the file never lands below the
    // working directory.
    if (folder.empty() || folder.front() != '/') {
        // Name the variable that gave the folder, so the user mends the right one.
        const char* common = std::getenv("RV_COMMON_DOCS");
        const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
        // The check follows the lookup order, RV_COMMON_DOCS before XDG_DOCUMENTS_DIR, so the
        // message blames the variable that actually supplied the folder.
        if (common && *common) *problem = "RV_COMMON_DOCS is not an absolute folder: \"" + std::string(common) + "\"";
        else if (documents && *documents)
            *problem = "XDG_DOCUMENTS_DIR is not an absolute folder: \"" + std::string(documents) +
                       "\" (set it to a full path, or set RV_COMMON_DOCS)";
        else *problem = "no common documents folder (set HOME or RV_COMMON_DOCS)";
        return {};
    }
    const std::string path = folder + kSettingsTail;
    std::error_code error;
    // Passing an error_code means failure is reported here instead of thrown, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        *problem = "cannot make the folder of " + path + ": " + error.message();
        return {};
    }
    // O_EXCL: an existing file, or one another program makes at this moment, stays as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) {
            // An existing file is read, with a size limit, only to prove it is usable. Its
            // contents are left unchanged.
            const profile::RegularFileRead read = profile::ReadRegularFile(path, profile::kDefaultMaxFileBytes);
            if (read.ok()) return path;
            *problem = "the settings file cannot be read, so every setting is its default: " +
                       (read.problem.empty() ? path : read.problem);
            return {};
        }
        *problem = "cannot create " + path + ": " + std::strerror(errno);
        return {};
    }
    static const char kText[] = "[Information]\r\nLanguage=English(U.S)\r\n";
    // The trailing NUL is not written (sizeof - 1), and a short write counts as failure.
    const bool written = ::write(fd, kText, sizeof kText - 1) == static_cast<ssize_t>(sizeof kText - 1);
    ::close(fd);
    if (!written) {
        *problem = "cannot write " + path;
        return {};
    }
    return path;
}

std::vector<std::string> PrepareForWindow(sheet::Application& application, const std::string& addInFolder) {
    std::vector<std::string> problems;
    try {
        EnsureAddInInstalled(application, addInFolder);
    } catch (const sheet::AutomationError& error) {
        problems.push_back(error.description());
    }
    std::string problem;
    // An empty path is what signals failure; the reason is in `problem`.
    if (EnsureSettingsFile(&problem).empty()) problems.push_back(problem);
    return problems;
}

} // namespace cellpump::host
