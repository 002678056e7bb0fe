/*
 * Decides whether an export writes a workbook, and starts the drawing helper by replacing this
 * process with it. It tries the program's own folder before the installed libexec folder and
 * collects the reason for each failed attempt.
 */
#include "desk/cli/DrawingCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace desk::cli {

bool IsWorkbookExport(const std::vector<std::string>& args) {
    if (args.size() < 2) return false;
    std::string file = args[1];
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
    // Case folding lets "DATA.XLSX" count; the length test rejects a bare ".xlsx".
    return file.size() > 5 && file.ends_with(".xlsx");
}

std::string RunDrawingHelper(const std::vector<std::string>& argv) {
    // Beside rvctl in a build, in its libexec folder once installed.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::vector<std::filesystem::path> places;
    if (!error) places.push_back(self.parent_path() / "rvctl-draw");
    places.push_back(std::filesystem::path(RV_INSTALL_LIBEXECDIR) / "rvctl" / "rvctl-draw");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execv needs the argument array to end with a null pointer.
    args.push_back(nullptr);
    std::string reasons;
    for (const auto& place : places) {
        ::execv(place.c_str(), args.data());
        if (!reasons.empty()) reasons += "; ";
        reasons += place.string() + ": " + std::strerror(errno);
    }
    return "cannot start the drawing part of rvctl (" + reasons + ")";
}

} // namespace desk::cli
